#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "platform/PrivateFolder.h"
#include "platform/UserFolders.h"
#include "settings/InMemoryCredentialStore.h"
#include "settings/SettingsManager.h"
#include "ui/settings/DiagnosticArchive.h"
#include "ui/settings/GeneralTabContent.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvantis::test;

namespace
{
const juce::StringArray plantedKeys {
    "sk-planted-provider-0123456789", "sk-legacy-openai-987654321", "AIzaLegacyGemini0123456789abcdef",
    "tok_nested_ABCDEFGH12345678",    "shh-secret-value-42",        "ghp_PlantedBearer1234567890abcdefXYZ",
    "sk-broken-file-key-1234567890"
};

const juce::String receiverUuid ("0f8fad5b-d9cb-469f-a165-70867728950e");

DiagnosticArchive::Places places()
{
    const auto root = home();
    return { root, root.getChildFile (".config"), root.getChildFile ("Downloads"), root.getChildFile ("tmp") };
}

juce::File orvantisFolder()
{
    return places().appData.getChildFile ("orvantis");
}

void plant (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}

void plantSettingsWithKeysInNestedMembers()
{
    plant (orvantisFolder().getChildFile ("config.json"), R"({
  "llmProviders": [ { "id": "p1", "name": "Mine", "type": "openai-compatible", "apiKey": "sk-planted-provider-0123456789" } ],
  "apiKeys": { "openai": "sk-legacy-openai-987654321", "gemini": "AIzaLegacyGemini0123456789abcdef" },
  "ui": { "nested": [ { "deeper": { "accessToken": "tok_nested_ABCDEFGH12345678", "clientSecret": "shh-secret-value-42" } } ] },
  "tooltipsEnabled": false
})");
}

void plantLogWithKeys()
{
    plant (orvantisFolder().getChildFile ("logs").getChildFile ("Orvantis.log"),
           "10:00:00.000 [INFO] Orvantis started\n"
           "10:00:01.000 [INFO] request failed for key sk-planted-provider-0123456789 (401)\n"
           "10:00:02.000 [DEBUG] header Authorization: Bearer ghp_PlantedBearer1234567890abcdefXYZ\n"
           "10:00:03.000 [DEBUG] secret=shh-secret-value-42 legacy=AIzaLegacyGemini0123456789abcdef\n"
           "10:00:04.000 [INFO] [SharedRegistry] receiver uuid="
               + receiverUuid + "\n");
}

/** Every entry's bytes by name. */
std::map<juce::String, juce::MemoryBlock> entriesOf (const juce::File& archive)
{
    std::map<juce::String, juce::MemoryBlock> entries;
    juce::ZipFile zip (archive);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
        juce::MemoryBlock bytes;
        if (stream != nullptr)
            stream->readIntoMemoryBlock (bytes);
        entries[zip.getEntry (i)->filename] = bytes;
    }
    return entries;
}

bool holds (const juce::MemoryBlock& bytes, const juce::String& text)
{
    const std::string haystack (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return haystack.find (text.toStdString()) != std::string::npos;
}

juce::String textOf (const juce::MemoryBlock& bytes)
{
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

void expectNoPlantedKey (const juce::File& archive)
{
    juce::MemoryBlock raw;
    ASSERT_TRUE (archive.loadFileAsData (raw));
    for (const auto& key : plantedKeys)
        EXPECT_FALSE (holds (raw, key)) << "the archive's bytes hold " << key;

    for (const auto& [name, bytes] : entriesOf (archive))
        for (const auto& key : plantedKeys)
            EXPECT_FALSE (holds (bytes, key)) << name << " holds " << key;
}

int stagingFoldersLeft()
{
    return places().temporary.findChildFiles (juce::File::findDirectories, false, "Orvantis_Diag_*").size();
}

DiagnosticArchive::Outcome buildArchive()
{
    EXPECT_TRUE (places().downloads.createDirectory());
    EXPECT_TRUE (places().temporary.createDirectory());
    return DiagnosticArchive::build (places(), [] { return false; });
}
} // namespace

TEST (DiagnosticArchive, HoldsTheLogSettingsAndReportWithEveryPlantedKeyGone)
{
    plantSettingsWithKeysInNestedMembers();
    plantLogWithKeys();
    const auto settingsBefore = orvantisFolder().getChildFile ("config.json").loadFileAsString();

    const auto outcome = buildArchive();
    ASSERT_TRUE (outcome.made);
    EXPECT_FALSE (outcome.settingsLeftOut);
    EXPECT_EQ (outcome.archive.getParentDirectory(), places().downloads);
    EXPECT_EQ (outcome.archive.getFileName().length(), juce::String ("Orvantis_Diagnostic_2026-12-27_10-00-00.zip").length());
    EXPECT_TRUE (outcome.archive.getFileName().startsWith ("Orvantis_Diagnostic_" + juce::Time::getCurrentTime().formatted ("%Y-")));

    const auto entries = entriesOf (outcome.archive);
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.first);
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Orvantis.log,Orvantis_Diagnostic.txt,config.json");

    expectNoPlantedKey (outcome.archive);

    const auto settings = juce::JSON::parse (textOf (entries.at ("config.json")));
    EXPECT_EQ (settings["llmProviders"][0]["apiKey"].toString(), "");
    EXPECT_EQ (settings["llmProviders"][0]["name"].toString(), "Mine") << "only credentials are blanked";
    EXPECT_EQ (settings["apiKeys"].toString(), "") << "the legacy key object goes whole";
    EXPECT_EQ (settings["ui"]["nested"][0]["deeper"]["clientSecret"].toString(), "");
    EXPECT_FALSE ((bool) settings["tooltipsEnabled"]);
    EXPECT_TRUE (textOf (entries.at ("config.json")).contains ("\r\n"));

    const auto log = textOf (entries.at ("Orvantis.log"));
    EXPECT_TRUE (log.contains ("request failed for key [redacted] (401)"));
    EXPECT_TRUE (log.contains ("uuid=" + receiverUuid)) << "receivers' ids stay readable";

    const auto report = juce::StringArray::fromTokens (textOf (entries.at ("Orvantis_Diagnostic.txt")), "\n", {});
    ASSERT_GE (report.size(), 7);
    EXPECT_EQ (report[0], "Orvantis Diagnostic Report\r");
    EXPECT_TRUE (report[1].startsWith ("Generated: "));
    EXPECT_EQ (report[2], "\r");
    EXPECT_TRUE (report[3].startsWith ("OS: "));
    EXPECT_TRUE (report[4].startsWith ("CPU: ") && report[4].contains (" cores)"));
    EXPECT_TRUE (report[5].startsWith ("RAM: ") && report[5].endsWith (" GB\r"));
    EXPECT_EQ (report[6], "JUCE: " + juce::SystemStats::getJUCEVersion() + "\r");

    EXPECT_EQ (orvantisFolder().getChildFile ("config.json").loadFileAsString(), settingsBefore) << "the settings file is untouched";
    EXPECT_EQ (stagingFoldersLeft(), 0);
}

TEST (DiagnosticArchive, ASettingsFileThatIsNoJsonIsLeftOutAndTheReportSaysSo)
{
    plant (orvantisFolder().getChildFile ("config.json"), "{ \"apiKey\": \"sk-broken-file-key-1234567890\", ");

    const auto outcome = buildArchive();
    ASSERT_TRUE (outcome.made);
    EXPECT_TRUE (outcome.settingsLeftOut);

    const auto entries = entriesOf (outcome.archive);
    EXPECT_EQ (entries.count ("config.json"), 0u);
    EXPECT_EQ (entries.count ("Orvantis.log"), 0u) << "no log file, no entry";
    EXPECT_TRUE (textOf (entries.at ("Orvantis_Diagnostic.txt")).contains ("config.json is not valid JSON and was left out"));
    expectNoPlantedKey (outcome.archive);
}

TEST (DiagnosticArchive, RecentSmallHostLogsJoinUnderTheirHostsName)
{
    const auto folder = home().getChildFile (".BitwigStudio/log");
    const auto now = juce::Time::getCurrentTime();
    struct HostLog
    {
        const char* name;
        size_t bytes;
        juce::RelativeTime age;
        bool joins;
    };
    const HostLog logs[] = {
        { "engine.log", 2097151, juce::RelativeTime::hours (1), true },
        { "big.log", 2097152, juce::RelativeTime::hours (1), false },
        { "old.log", 10, juce::RelativeTime::hours (48) + juce::RelativeTime::seconds (1), false },
        { "notes.txt", 10, juce::RelativeTime::hours (1), false },
    };

    ASSERT_TRUE (folder.createDirectory());
    for (const auto& log : logs)
    {
        const auto file = folder.getChildFile (log.name);
        juce::MemoryBlock bytes (log.bytes, true);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (file.setLastModificationTime (now - log.age));
    }

    const auto outcome = buildArchive();
    ASSERT_TRUE (outcome.made);
    const auto entries = entriesOf (outcome.archive);
    for (const auto& log : logs)
        EXPECT_EQ (entries.count ("Bitwig_" + juce::String (log.name)), log.joins ? 1u : 0u) << log.name;
    EXPECT_EQ (entries.at ("Bitwig_engine.log").getSize(), (size_t) 2097151);
}

TEST (DiagnosticArchive, WithoutADownloadsFolderItMakesOneAndLeavesNoStagingFolder)
{
    plantLogWithKeys();
    ASSERT_TRUE (places().temporary.createDirectory());
    ASSERT_TRUE (places().downloads.deleteRecursively());

    const auto outcome = DiagnosticArchive::build (places(), [] { return false; });
    EXPECT_TRUE (outcome.made);
    EXPECT_EQ (outcome.archive.getParentDirectory(), places().downloads);
    EXPECT_TRUE (outcome.archive.existsAsFile());
    EXPECT_EQ (stagingFoldersLeft(), 0);
}

TEST (DiagnosticArchive, AFolderThatCannotBeMadeIsNamedInTheOutcomeAndTheLogAndLeavesNoStagingFolder)
{
    plantLogWithKeys();
    ASSERT_TRUE (places().temporary.createDirectory());
    const auto plainFile = home().getChildFile ("not-a-folder");
    ASSERT_TRUE (plainFile.replaceWithText ("a file"));
    auto where = places();
    where.downloads = plainFile.getChildFile ("Downloads");

    const auto outcome = DiagnosticArchive::build (where, [] { return false; });
    EXPECT_FALSE (outcome.made);
    EXPECT_EQ (outcome.unwritableFolder, where.downloads);
    EXPECT_TRUE (logContains ("DiagnosticArchive - could not write to " + where.downloads.getFullPathName()));
    EXPECT_EQ (stagingFoldersLeft(), 0);
}

TEST (DiagnosticArchive, ACancelledRunLeavesNothingBehind)
{
    plantLogWithKeys();
    ASSERT_TRUE (places().downloads.createDirectory());
    ASSERT_TRUE (places().temporary.createDirectory());

    const auto outcome = DiagnosticArchive::build (places(), [] { return true; });
    EXPECT_TRUE (outcome.cancelled);
    EXPECT_FALSE (outcome.made);
    EXPECT_EQ (places().downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (stagingFoldersLeft(), 0);
}

TEST (DiagnosticArchive, TheStagingFolderIsMadeFreshAndPrivateNeverTakenOver)
{
    const auto parent = places().temporary;
    ASSERT_TRUE (parent.createDirectory());

    const auto first = orvantis::platform::createFreshPrivateFolder (parent, "Orvantis_Diag_1_");
    const auto second = orvantis::platform::createFreshPrivateFolder (parent, "Orvantis_Diag_1_");
    ASSERT_NE (first, juce::File());
    ASSERT_NE (second, juce::File());
    EXPECT_NE (first, second) << "a folder that exists is never used again";
    EXPECT_TRUE (orvantis::platform::isPrivateFolder (first));
    EXPECT_EQ (orvantis::platform::createFreshPrivateFolder (parent.getChildFile ("missing"), "x"), juce::File());
}

TEST (DiagnosticArchive, DownloadsIsTheXdgUserFolderElseTheHomesDownloads)
{
    const auto root = home();
    struct Case
    {
        const char* what;
        juce::String variable;
        juce::String userDirsLine;
        juce::File expected;
    };
    const Case cases[] = {
        { "the variable", root.getChildFile ("Fetched").getFullPathName(), {}, root.getChildFile ("Fetched") },
        { "user-dirs.dirs", {}, "XDG_DOWNLOAD_DIR=\"$HOME/Heruntergeladen\"", root.getChildFile ("Heruntergeladen") },
        { "neither", {}, {}, root.getChildFile ("Downloads") },
    };

    for (const auto& c : cases)
    {
        if (c.variable.isEmpty())
            ::unsetenv ("XDG_DOWNLOAD_DIR");
        else
            ::setenv ("XDG_DOWNLOAD_DIR", c.variable.toRawUTF8(), 1);
        root.getChildFile (".config/user-dirs.dirs").replaceWithText ("# written by xdg-user-dirs-update\n" + c.userDirsLine + "\n");
        EXPECT_EQ (orvantis::platform::getDownloadsFolder(), c.expected) << c.what;
    }
}

namespace
{
/** Every text of a JSON value and every member name in it: a key planted in a name must go too. */
void collectTextsAndNames (const juce::var& value, juce::StringArray& texts)
{
    if (auto* array = value.getArray())
        for (const auto& element : *array)
            collectTextsAndNames (element, texts);
    else if (auto* object = value.getDynamicObject())
        for (const auto& member : object->getProperties())
        {
            texts.add (member.name.toString());
            collectTextsAndNames (member.value, texts);
        }
    else
        texts.add (value.toString());
}

/** Makes the archive the way a user does, from the General page, and returns it. */
juce::File archiveFromTheGeneralPage()
{
    juce::StringArray alerts;
    GeneralTabContent page;
    page.dialogs = { [&alerts] (juce::MessageBoxIconType, const juce::String& title, const juce::String&) { alerts.add (title); },
                     [] (const juce::String&, const juce::String&, std::function<void (bool)> answer) { answer (true); },
                     {} };
    page.archivePlaces = places();
    EXPECT_TRUE (places().downloads.createDirectory());
    EXPECT_TRUE (places().temporary.createDirectory());

    page.onDiagnosticLogClicked();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! alerts.isEmpty(); }));
    EXPECT_EQ (alerts, juce::StringArray ("Done"));
    const auto archives = places().downloads.findChildFiles (juce::File::findFiles, false, "Orvantis_Diagnostic_*.zip");
    return archives.size() == 1 ? archives[0] : juce::File();
}
} // namespace

TEST (DiagnosticArchive, EveryKeyEitherStoreHoldsIsStruckFromEveryFileWhateverItsShapeAndWherever)
{
    struct Planted
    {
        const char* providerId;
        const char* key;
        bool inCredentialStore; ///< else only in the settings store's memory: added, not yet saved
    };
    const Planted planted[] = {
        { "p-words", "correct horse battery staple", true }, // words and blanks, nothing key-like
        { "p-digits", "31415926535897932384", true },        // digits only
        { "p-shortest", "k3y-0nly", true },                  // eight bytes, the shortest struck
        { "p-escaped", "pa\"ss\\wo'rd<&>", true },           // what JSON escapes
        { "p-accents", "clé-secrète-ünïcode", true },        // beyond ASCII
        { "p-memory", "held in memory only", false },
    };

    SettingsManager::discardInstanceForTesting();
    auto store = std::make_shared<InMemoryCredentialStore>();
    SettingsManager::setCredentialStoreForTesting (store);

    // The keys sit where no rule by name finds them: in a member called "notes" of each entry,
    // in the log, and in a host's log.
    juce::String providers, log, hostLog;
    for (const auto& p : planted)
    {
        const auto key = juce::String::fromUTF8 (p.key);
        if (p.inCredentialStore)
        {
            store->setKey (p.providerId, key);
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("id", p.providerId);
            entry->setProperty ("name", p.providerId);
            entry->setProperty ("type", "openai-compatible");
            entry->setProperty ("notes", "pasted: " + key);
            entry->setProperty (juce::Identifier ("from " + key), true);
            providers << (providers.isEmpty() ? "" : ", ") << juce::JSON::toString (juce::var (entry), true);
        }
        log << "10:00:00.000 [DEBUG] sent " << key << " to " << p.providerId << "\n";
        hostLog << "plugin said: " << key << "\n";
    }
    const auto settingsText = "{ \"llmProviders\": [ " + providers + " ] }";
    plant (orvantisFolder().getChildFile ("config.json"), settingsText);

    auto* settings = SettingsManager::getInstance();
    ASSERT_TRUE (settings->addProvider ({ "p-memory", "Memory", "openai-compatible", {}, {}, "held in memory only", true }));
    plant (orvantisFolder().getChildFile ("config.json"), settingsText); // the file as it lies on disk
    plant (orvantisFolder().getChildFile ("logs/Orvantis.log"), log);
    plant (home().getChildFile (".BitwigStudio/log/engine.log"), hostLog);

    const auto archive = archiveFromTheGeneralPage();
    ASSERT_TRUE (archive.existsAsFile());
    const auto entries = entriesOf (archive);
    ASSERT_EQ (entries.count ("config.json"), 1u);
    ASSERT_EQ (entries.count ("Bitwig_engine.log"), 1u);

    juce::StringArray settingsTexts;
    collectTextsAndNames (juce::JSON::parse (textOf (entries.at ("config.json"))), settingsTexts);
    for (const auto& p : planted)
    {
        const auto key = juce::String::fromUTF8 (p.key);
        for (const auto& [name, bytes] : entries)
            EXPECT_FALSE (holds (bytes, key)) << name << " holds the key of " << p.providerId;
        for (const auto& text : settingsTexts)
            EXPECT_FALSE (text.contains (key)) << "config.json holds the key of " << p.providerId << " in " << text;
    }

    EXPECT_TRUE (textOf (entries.at ("Orvantis.log")).contains ("sent [redacted] to p-words"));
    EXPECT_TRUE (textOf (entries.at ("Bitwig_engine.log")).contains ("plugin said: [redacted]\r\n")) << "the line's end stays";
    EXPECT_TRUE (settingsTexts.contains ("pasted: [redacted]"));
    EXPECT_TRUE (settingsTexts.contains ("from [redacted]")) << "a key in a member's name goes too";
}

TEST (DiagnosticArchive, AnEndpointsQueryValuesAreBlankedInTheSettingsAndStruckFromTheLog)
{
    // A Gemini key passed the way it often is, and one that looks like nothing in particular.
    const juce::String geminiKey ("AIzaSyPlantedInTheQuery0123456789abcd"), plainKey ("plainlettersonlyquerykey");
    plant (orvantisFolder().getChildFile ("config.json"),
           R"({ "llmProviders": [ { "id": "g", "type": "gemini", "endpoint": "https://gemini.example/v1beta/models?key=)" + geminiKey
               + R"(&alt=sse#top" }, { "id": "o", "endpoint": "http://127.0.0.1:8080/v1?token=)" + plainKey + R"(&verbose" } ] })");
    plant (orvantisFolder().getChildFile ("logs/Orvantis.log"), "POST http://127.0.0.1:8080/v1?token=" + plainKey + "&verbose\n");

    const auto outcome = buildArchive();
    ASSERT_TRUE (outcome.made);
    const auto entries = entriesOf (outcome.archive);
    const auto settings = juce::JSON::parse (textOf (entries.at ("config.json")));
    EXPECT_EQ (settings["llmProviders"][0]["endpoint"].toString(), "https://gemini.example/v1beta/models?key=&alt=#top");
    EXPECT_EQ (settings["llmProviders"][1]["endpoint"].toString(), "http://127.0.0.1:8080/v1?token=&");
    EXPECT_EQ (textOf (entries.at ("Orvantis.log")), "POST http://127.0.0.1:8080/v1?token=[redacted]&verbose\r\n"); // as planted
    for (const auto& [name, bytes] : entries)
    {
        EXPECT_FALSE (holds (bytes, geminiKey)) << name;
        EXPECT_FALSE (holds (bytes, plainKey)) << name;
    }
}

/*
 * Checks how SettingsManager loads, repairs and saves config.json, and how API keys are kept out
 * of it. A test usually prepares credentials and a file, calls getInstance() to load them, then
 * changes or saves something and compares the manager's answers with the file, the credential
 * store and the log. The preparation has to come first, because loading can already add defaults,
 * move keys and write the file. The last group lets the in-memory store fail in chosen ways, and
 * its final test uses the system's own store without a session bus.
 */
#include "SettingsTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "platform/PrivateFolder.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace orvantis::test;

namespace
{
// The names come in stored order, so a comparison with a StringArray checks the order of the keys
// as well as their presence. A value that is not an object gives an empty list.
juce::StringArray propertyNames (const juce::var& object)
{
    juce::StringArray names;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            names.add (property.name.toString());
    return names;
}

// The form in which juce::Uuid writes an id: 32 lower-case hexadecimal digits without dashes.
bool isFreshId (const juce::String& id)
{
    return id.length() == 32 && id.containsOnly ("0123456789abcdef");
}

/** Every line end of the text is CR LF. */
bool hasOnlyCrLfLineEnds (const juce::String& text)
{
    // A line feed at index 0 has nothing before it and so fails as well. The search at the end
    // rejects text without any line end: "a" gives false and "a\r\nb" gives true.
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    return text.contains ("\r\n");
}

// Compares a document with the complete defaults, including the order of the keys, so a new
// default key or provider has to be added here too. A failing ASSERT leaves only this helper, and
// the calling test goes on after it.
void expectDefaultDocumentWithHostedEntry (const juce::var& document)
{
    EXPECT_EQ (propertyNames (document), juce::StringArray ({ "llmProviders", "ui", "logging", "version", "showTestControls" }));

    const auto providers = document["llmProviders"];
    ASSERT_TRUE (providers.isArray());
    ASSERT_EQ (providers.size(), 4);

    const juce::StringArray names { "Gemini", "OpenAI", "Llama (Groq)", "Orvantis AI" };
    const juce::StringArray models { "gemini-2.5-flash-lite", "gpt-4", "llama-3.3-70b-versatile", "orvantis-default" };
    const juce::StringArray paths { "/v1/models", "/v1/chat/completions", "/openai/v1/chat/completions", "/v1/chat/completions" };

    for (int i = 0; i < 4; ++i)
    {
        const auto entry = providers[i];
        EXPECT_EQ (propertyNames (entry), juce::StringArray ({ "id", "name", "type", "endpoint", "model", "apiKey", "enabled" }));
        EXPECT_EQ (entry["name"].toString(), names[i]);
        EXPECT_EQ (entry["model"].toString(), models[i]);
        EXPECT_TRUE (entry["endpoint"].toString().startsWith ("https://"));
        // getSubPath() returns the path without its leading slash, so "/v1/models" is compared as
        // "v1/models".
        EXPECT_EQ (juce::URL (entry["endpoint"].toString()).getSubPath (false), paths[i].substring (1));
        EXPECT_EQ (entry["apiKey"].toString(), "");
        EXPECT_TRUE ((bool) entry["enabled"]);
        // The first three entries get generated ids. The fourth has the fixed id
        // "orvantis-service", to which defaultProviderId below refers, so it cannot pass the check
        // for a fresh one.
        if (i < 3)
        {
            EXPECT_TRUE (isFreshId (entry["id"].toString())) << entry["id"].toString();
        }
    }

    EXPECT_EQ (providers[0]["type"].toString(), "gemini");
    EXPECT_EQ (providers[1]["type"].toString(), "openai-compatible");
    EXPECT_EQ (providers[3]["id"].toString(), "orvantis-service");

    const auto ui = document["ui"];
    EXPECT_EQ (propertyNames (ui), juce::StringArray ({ "windowWidth", "windowHeight", "lastProvider", "defaultProviderId" }));
    EXPECT_TRUE (ui["windowWidth"].isInt());
    EXPECT_EQ ((int) ui["windowWidth"], 900);
    EXPECT_EQ ((int) ui["windowHeight"], 600);
    EXPECT_EQ (ui["lastProvider"].toString(), "gemini");
    EXPECT_EQ (ui["defaultProviderId"].toString(), "orvantis-service");

    EXPECT_EQ (document["logging"]["level"].toString(), "INFO");
    EXPECT_EQ (document["version"].toString(), "0.1.0");
    EXPECT_TRUE (document["showTestControls"].isBool());
    EXPECT_FALSE ((bool) document["showTestControls"]);
}

// The end of a backup's name is not fixed, so the files are found by pattern, in the settings
// folder itself and not in its subfolders.
juce::Array<juce::File> backupsBesideSettingsFile()
{
    return settingsFolder().findChildFiles (juce::File::findFiles, false, "config.json.unreadable-*");
}
} // namespace

TEST (SettingsStore, MissingFileYieldsDefaultsWithHostedEntryWrittenAsIndentedCrLfJson)
{
    useInMemoryCredentials();
    // The rest of the test proves something only if the file does not exist yet, since the call
    // below is what has to create it.
    ASSERT_FALSE (settingsFile().exists());

    // The result is not needed: the first call alone builds the defaults and writes them to disk,
    // without a save() here.
    SettingsManager::getInstance();

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (hasOnlyCrLfLineEnds (text));
    EXPECT_GT (juce::StringArray::fromLines (text).size(), 20); // indented, not one line
    EXPECT_TRUE (text.startsWith ("{"));                        // no byte-order mark

    expectDefaultDocumentWithHostedEntry (readSettingsFile());
    EXPECT_EQ (documentText(), juce::JSON::toString (readSettingsFile(), true));
}

TEST (SettingsStore, DefaultEntriesEachGetADistinctFreshId)
{
    useInMemoryCredentials();
    SettingsManager::getInstance();

    std::set<juce::String> ids;
    // Stops at 3 because the fourth entry has a fixed id. A set drops duplicates, so three
    // different ids must leave three elements.
    for (int i = 0; i < 3; ++i)
        ids.insert (readSettingsFile()["llmProviders"][i]["id"].toString());
    EXPECT_EQ (ids.size(), 3u);
}

// A file content that cannot serve as settings, and whether it must be preserved. Anything but
// blank text counts as worth keeping, even valid JSON of the wrong kind such as 42.
struct BrokenFileCase
{
    const char* name;
    const char* content;
    bool keptAsBackup;
};

// GoogleTest finds this overload through the namespace of the struct, so the two have to stay in
// the same one.
void PrintTo (const BrokenFileCase& brokenCase, std::ostream* out)
{
    *out << brokenCase.name;
}

class SettingsStoreBrokenFile : public ::testing::TestWithParam<BrokenFileCase>
{
};

TEST_P (SettingsStoreBrokenFile, IsReplacedByTheDefaultsAndKeptBesideItWhenItHeldAnything)
{
    const auto& brokenCase = GetParam();
    useInMemoryCredentials();
    writeSettingsFile (brokenCase.content);

    SettingsManager::getInstance();

    // No save() comes before this, so loading itself must have replaced the broken file.
    expectDefaultDocumentWithHostedEntry (readSettingsFile());

    const auto backups = backupsBesideSettingsFile();

    if (brokenCase.keptAsBackup)
    {
        // Exactly one backup must exist and hold the old content unchanged. The log has to name
        // it, since the name cannot be known beforehand.
        ASSERT_EQ (backups.size(), 1);
        EXPECT_EQ (backups[0].loadFileAsString(), juce::String (brokenCase.content));
        EXPECT_TRUE (logContains ("config.json could not be used"));
        EXPECT_TRUE (logContains (backups[0].getFileName()));
    }
    else
    {
        EXPECT_TRUE (backups.isEmpty());
    }
}

// Blank files hold nothing to lose and get no backup. An empty array is just as useless as
// settings, but it is content and is kept. The last case breaks off inside a string, as a write
// that was cut short would leave it.
INSTANTIATE_TEST_SUITE_P (
    BadInput, SettingsStoreBrokenFile,
    ::testing::Values (BrokenFileCase { "EmptyFile", "", false }, BrokenFileCase { "Blanks", "  \r\n ", false },
                       BrokenFileCase { "EmptyArray", "[]", true }, BrokenFileCase { "Array", "[1, {\"ui\": {}}]", true },
                       BrokenFileCase { "Number", "42", true }, BrokenFileCase { "Text", "\"settings\"", true },
                       BrokenFileCase { "NotJson", "windowWidth = 900", true },
                       BrokenFileCase { "Truncated", "{\"ui\": {\"windowWidth\": 1200, \"lastExportFolder\": \"/home/u/Mu", true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SettingsStore, FolderNamedConfigJsonKeepsDefaultsInMemoryAndEverySaveLogsTheFailure)
{
    useInMemoryCredentials();
    // A folder with the file's name can be neither read nor written as a file. The text file
    // inside makes it non-empty, so the checks at the end notice if saving removed or replaced the
    // folder.
    settingsFile().createDirectory();
    settingsFile().getChildFile ("keep.txt").replaceWithText ("mine");

    auto* settings = SettingsManager::getInstance();

    EXPECT_EQ (settings->getProviders().size(), 4);
    EXPECT_EQ (settings->getDefaultProviderId(), "orvantis-service");

    const auto failure = "SettingsManager::save - FAILED to write config file: " + settingsFile().getFullPathName();
    // First use may log the failure more than once, so its count serves as the baseline. The
    // explicit save must then add exactly one message.
    const auto failuresAtFirstUse = countLogMessages (failure);
    EXPECT_GE (failuresAtFirstUse, 1);

    settings->save();
    EXPECT_EQ (countLogMessages (failure), failuresAtFirstUse + 1);

    EXPECT_TRUE (settingsFile().isDirectory());
    EXPECT_EQ (settingsFile().getChildFile ("keep.txt").loadFileAsString(), "mine");
}

TEST (SettingsStore, UnwritableSettingsFolderMovesTheFileToAPrivateTemporaryFolder)
{
    useInMemoryCredentials();
    // A file where the "orvantis" folder belongs: the folder cannot be made.
    settingsFolder().replaceWithText ("not a folder");

    SettingsManager::getInstance()->save();

    const auto fallback = orvantis::platform::getPrivateTemporaryFolder ("orvantis").getChildFile ("config.json");
    ASSERT_TRUE (fallback.existsAsFile());
    juce::var document;
    ASSERT_TRUE (juce::JSON::parse (fallback.loadFileAsString(), document).wasOk());
    EXPECT_EQ (document["llmProviders"].size(), 4);
    // The file that blocks the folder must survive, because falling back to another place gives no
    // right to remove it.
    EXPECT_EQ (settingsFolder().loadFileAsString(), "not a folder");
}

TEST (SettingsStore, KeysInTheFileMoveToTheCredentialStoreAndLeaveTheFile)
{
    auto keys = useInMemoryCredentials();
    writeSettingsFile ("{\"llmProviders\": [" + providerJson ("p1", "One", "sk-one-123") + ", " + providerJson ("p2", "Two", "sk-two-456")
                       + "], \"ui\": {\"defaultProviderId\": \"p1\"}}");

    auto* settings = SettingsManager::getInstance();

    // There is no save() here: loading alone has to move both keys into the store, under the ids
    // of their entries, and rewrite the file without them. The comparison covers the whole map, so
    // an additional stored key would fail it.
    EXPECT_EQ (keys->getAllKeys(), (std::map<juce::String, juce::String> { { "p1", "sk-one-123" }, { "p2", "sk-two-456" } }));
    EXPECT_EQ (settings->getProvider ("p1").apiKey, "sk-one-123");

    const auto text = settingsFile().loadFileAsString();
    EXPECT_FALSE (text.contains ("sk-one-123"));
    EXPECT_FALSE (text.contains ("sk-two-456"));
    const auto saved = readSettingsFile();
    ASSERT_TRUE (saved["llmProviders"].isArray());
    // The property itself stays in each entry as an empty text; only its value moves to the store.
    for (const auto& entry : *saved["llmProviders"].getArray())
        EXPECT_EQ (entry["apiKey"].toString(), "");

    EXPECT_FALSE (logFile().loadFileAsString().contains ("sk-one-123"));
}

TEST (SettingsStore, AKeyGivenToAnEntryReachesOnlyTheCredentialStore)
{
    auto keys = useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    // This is a copy, so the new key reaches the settings only when updateProvider() hands the
    // entry back.
    auto entry = settings->getProvider ("orvantis-service");
    entry.apiKey = "sk-hosted-789";
    settings->updateProvider (entry);
    settings->addProvider ({ "mine", "Mine", "openai-compatible", "https://example.invalid/v1", "m", "sk-mine-000", true });
    settings->save();

    EXPECT_EQ (keys->getAllKeys()["orvantis-service"], "sk-hosted-789");
    EXPECT_EQ (keys->getAllKeys()["mine"], "sk-mine-000");
    EXPECT_EQ (settings->getProvider ("mine").apiKey, "sk-mine-000");

    for (const auto& file : { settingsFile(), logFile() })
    {
        EXPECT_FALSE (file.loadFileAsString().contains ("sk-hosted-789")) << file.getFullPathName();
        EXPECT_FALSE (file.loadFileAsString().contains ("sk-mine-000")) << file.getFullPathName();
    }

    // Emptying a key deletes the stored one.
    entry.apiKey = {};
    settings->updateProvider (entry);
    settings->save();
    // count() tells a deleted key from one stored as empty text, which operator[] would not.
    EXPECT_EQ (keys->getAllKeys().count ("orvantis-service"), 0u);
}

TEST (SettingsStore, TwoThreadsAtFirstUseGetOneStoreLoadedOnce)
{
    useInMemoryCredentials();
    // Eight threads race for the first call. Each writes to its own slot, so creating the instance
    // is the only thing they compete for.
    std::atomic<SettingsManager*> seen[8] {};
    std::vector<std::thread> threads;

    for (auto& slot : seen)
        threads.emplace_back ([&slot] { slot = SettingsManager::getInstance(); });
    for (auto& thread : threads)
        thread.join();

    for (auto& slot : seen)
        EXPECT_EQ (slot.load(), seen[0].load());

    // Equal pointers alone would not show that the defaults were filled in once. A single message
    // and four entries do: a repeated addition would raise one of the two numbers.
    EXPECT_EQ (countLogMessages ("Added built-in Orvantis AI provider"), 1);
    EXPECT_EQ (readSettingsFile()["llmProviders"].size(), 4);
}

TEST (SettingsStore, SavingTwiceWithoutChangesWritesTheSameText)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    // 0.35 has no exact binary form, so the test also covers that a rounded number is formatted
    // the same way each time.
    settings->setAlgorithmFloatParam ("chord2melody", "density", 0.35f);

    settings->save();
    const auto first = settingsFile().loadFileAsString();
    settings->save();
    EXPECT_EQ (settingsFile().loadFileAsString(), first);
}

TEST (SettingsStore, ASaveThatChangesNothingLeavesTheFileUntouchedAndAChangeStillReachesIt)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    settings->setLastExportFolder ("/first");
    settings->save();

    // Moves the file's time far back, so that a later write is visible even where timestamps are
    // coarse. juce::Time counts months from 0, so this is the first of January.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    ASSERT_TRUE (settingsFile().setLastModificationTime (longAgo));

    // The setter is called again with the value already stored. The save has to notice that the
    // outcome is the same and must not write merely because a setter ran.
    settings->setLastExportFolder ("/first");
    settings->save();
    EXPECT_EQ (settingsFile().getLastModificationTime(), longAgo);

    settings->setLastExportFolder ("/second");
    settings->save();
    EXPECT_NE (settingsFile().getLastModificationTime(), longAgo);
    EXPECT_EQ (readSettingsFile()["ui"]["lastExportFolder"].toString(), "/second");
}

TEST (SettingsStore, SaveReplacesTheFileWholeAndLeavesNoTemporaryFiles)
{
    useInMemoryCredentials();
    // The old file holds more than 5000 characters and the new one far fewer. Writing over it
    // without cutting it off would leave a tail of x's, which the search for "xxxxx" below would
    // find.
    writeSettingsFile ("{\"ui\": {\"lastExportFolder\": \"" + juce::String::repeatedString ("x", 5000) + "\"}}");
    auto* settings = SettingsManager::getInstance();

    settings->setLastExportFolder ("/short");
    settings->save();

    EXPECT_EQ (readSettingsFile()["ui"]["lastExportFolder"].toString(), "/short");
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("xxxxx"));
    // The pattern matches names that begin with a dot. JUCE includes hidden files in a search
    // unless told to ignore them, so leftovers of that form would be counted.
    EXPECT_EQ (settingsFolder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST (SettingsStore, ASettingsFileLinkedFromElsewhereStaysALink)
{
    useInMemoryCredentials();
    const auto elsewhere = home().getChildFile ("dotfiles").getChildFile ("orvantis.json");
    elsewhere.getParentDirectory().createDirectory();
    elsewhere.replaceWithText ("{\"ui\": {\"windowWidth\": 1234}}");
    settingsFolder().createDirectory();
    // The call is made on the target: elsewhere is the existing file, and settingsFile() is the
    // link that gets created.
    ASSERT_TRUE (elsewhere.createSymbolicLink (settingsFile(), true));

    auto* settings = SettingsManager::getInstance();
    settings->setLastExportFolder ("/exports");
    settings->save();

    // Renaming a new file over the link would turn it into an ordinary file and leave the target
    // stale. The save therefore has to end up in the target, and windowWidth 1234 shows that the
    // target's old content was loaded and not replaced by defaults.
    EXPECT_TRUE (settingsFile().isSymbolicLink());
    juce::var saved;
    ASSERT_TRUE (juce::JSON::parse (elsewhere.loadFileAsString(), saved).wasOk());
    EXPECT_EQ ((int) saved["ui"]["windowWidth"], 1234);
    EXPECT_EQ (saved["ui"]["lastExportFolder"].toString(), "/exports");
}

TEST (SettingsStore, ProvidersOfTheWrongShapeAreKeptAndReadAsEmpty)
{
    useInMemoryCredentials();
    // The document is a valid object, but two of its values have the wrong shape. It is therefore
    // not replaced by defaults like the unusable files above: those two values read as empty and
    // stay where they are.
    writeSettingsFile ("{\"llmProviders\": {\"gemini\": \"abc\"}, \"ui\": 7}");

    auto* settings = SettingsManager::getInstance();

    EXPECT_TRUE (settings->getProviders().isEmpty());
    EXPECT_TRUE (logContains ("SettingsManager::parseProvidersFromConfig - llmProviders is not an array"));
    EXPECT_EQ (settings->getDefaultProviderId(), "");
    // The hosted entry is not added here, since adding it would mean replacing the stored object
    // with an array.
    EXPECT_EQ (countLogMessages ("Added built-in Orvantis AI provider"), 0);

    // An explicit save must carry the two odd values through unchanged as well.
    settings->save();
    EXPECT_EQ (readSettingsFile()["llmProviders"]["gemini"].toString(), "abc");
    EXPECT_EQ ((int) readSettingsFile()["ui"], 7);
}

//==============================================================================
// The credential store cannot be reached or read.

TEST (SettingsStoreCredentials, UnreachableStoreKeepsKeysInMemoryLeavesTheFileAndLogsOnce)
{
    // The failures are switched on before getInstance(), so the very first read during loading
    // already meets them.
    auto keys = useInMemoryCredentials();
    keys->failReads (CredentialStore::Status::unavailable);
    keys->failWrites (CredentialStore::Status::unavailable);
    keys->failRemovals (CredentialStore::Status::unavailable);

    const auto original = "{\"llmProviders\": [" + providerJson ("p1", "One", "sk-one-123") + ", " + providerJson ("p2", "Two", "")
        + "], \"ui\": {\"defaultProviderId\": \"p1\"}}";
    writeSettingsFile (original);

    auto* settings = SettingsManager::getInstance();

    EXPECT_EQ (settings->getProvider ("p1").apiKey, "sk-one-123");
    EXPECT_EQ (settingsFile().loadFileAsString(), original); // the only copy of the key is not thrown away at start
    EXPECT_EQ (countLogMessages ("credential store unavailable"), 1);
    EXPECT_EQ (settings->getDefaultProviderId(), "p1");

    // A later save never writes a key into the file, and the store is left alone.
    const auto callsBefore = keys->getNumCalls();
    // Two saves in a row show that neither of them tries the store again or repeats the message:
    // both the number of calls and the log count have to stay where they were.
    settings->save();
    settings->save();
    // Unlike loading, an explicit save does rewrite the file without the key. From then on the key
    // lives in memory alone, because the store did not take it.
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("sk-one-123"));
    EXPECT_EQ (settings->getProvider ("p1").apiKey, "sk-one-123");
    EXPECT_EQ (keys->getNumCalls(), callsBefore);
    EXPECT_EQ (countLogMessages ("credential store unavailable"), 1);
    EXPECT_FALSE (logFile().loadFileAsString().contains ("sk-one-123"));
}

TEST (SettingsStoreCredentials, AKeyThatCouldNotBeReadIsNeverDeletedNorDemotesTheDefault)
{
    auto keys = useInMemoryCredentials();
    keys->setKey ("p1", "sk-stored-111");
    // Only reads fail, and with "failed" the store stays in use: the new key at the end is still
    // written to it. With "unavailable" in the test above, later saves make no calls at all.
    keys->failReads (CredentialStore::Status::failed);

    // Both entries are listed so that the default has somewhere to fall: if p1 counted as having
    // no key just because it could not be read, orvantis-service could take its place.
    writeSettingsFile ("{\"llmProviders\": [" + providerJson ("p1", "One", "") + ", " + providerJson ("orvantis-service", "Orvantis AI", "")
                       + "], \"ui\": {\"defaultProviderId\": \"p1\"}}");

    auto* settings = SettingsManager::getInstance();
    // The entry has no key in memory because the read failed. If save() took that for a key
    // emptied by the user, it would delete the stored one.
    settings->save();

    EXPECT_EQ (keys->getAllKeys()["p1"], "sk-stored-111");
    EXPECT_EQ (settings->getDefaultProviderId(), "p1");
    EXPECT_TRUE (logContains ("credential store could not read the API key of provider p1"));

    // A new key for that entry does reach the store.
    auto entry = settings->getProvider ("p1");
    entry.apiKey = "sk-new-222";
    settings->updateProvider (entry);
    settings->save();
    EXPECT_EQ (keys->getAllKeys()["p1"], "sk-new-222");
}

TEST (SettingsStoreCredentials, AStoredKeyOfAnEntryThatIsNotInTheFileSurvivesTheDefaults)
{
    auto keys = useInMemoryCredentials();
    keys->setKey ("orvantis-service", "sk-hosted-333"); // left by an earlier installation

    // With no settings file, loading creates the hosted entry without a key. Its id is fixed, so
    // it matches the key already stored and has to pick it up instead of clearing it.
    auto* settings = SettingsManager::getInstance();
    settings->save();

    EXPECT_EQ (keys->getAllKeys()["orvantis-service"], "sk-hosted-333");
    EXPECT_EQ (settings->getProvider ("orvantis-service").apiKey, "sk-hosted-333");
}

TEST (SettingsStoreCredentials, AFailedKeyWriteIsLoggedWithTheProviderIdButNotTheKey)
{
    auto keys = useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    // Set after getInstance(), so loading runs normally and the later save is what meets the
    // failure.
    keys->failWrites (CredentialStore::Status::failed);

    settings->addProvider ({ "p9", "Nine", "gemini", "https://example.invalid/v1/models", "g", "sk-nine-999", true });
    settings->save();

    EXPECT_TRUE (logContains ("credential store could not save the API key of provider p9"));
    EXPECT_FALSE (logFile().loadFileAsString().contains ("sk-nine-999"));
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("sk-nine-999"));
    EXPECT_EQ (settings->getProvider ("p9").apiKey, "sk-nine-999");

    // The next save tries again.
    keys->failWrites (CredentialStore::Status::ok);
    // Nothing in the settings has changed since the failed attempt, so the file needs no new text.
    // The key must still count as unsaved, or this save would pass it over.
    settings->save();
    EXPECT_EQ (keys->getAllKeys()["p9"], "sk-nine-999");
}

TEST (SettingsStoreCredentials, WithoutASessionBusTheSystemStoreIsUnavailableAndTheKeysStayInMemory)
{
    // No in-memory store here: the store of a real installation, in a test home without a bus.
    const auto original = "{\"llmProviders\": [" + providerJson ("p1", "One", "sk-no-bus-1") + "]}";
    writeSettingsFile (original);

    auto* settings = SettingsManager::getInstance();

    EXPECT_EQ (settings->getProvider ("p1").apiKey, "sk-no-bus-1");
    EXPECT_EQ (countLogMessages ("credential store unavailable (no D-Bus session bus)"), 1);
    // Loading leaves the file as it was, because the store has not taken the key. The explicit
    // save below is what removes it from the file.
    EXPECT_EQ (settingsFile().loadFileAsString(), original);

    settings->save();
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("sk-no-bus-1"));
    EXPECT_FALSE (logFile().loadFileAsString().contains ("sk-no-bus-1"));
}

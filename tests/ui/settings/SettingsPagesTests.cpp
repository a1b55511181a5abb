/*
 * Drives the settings pages without their window: each test builds a page, clicks its controls or
 * calls its handlers, then looks at the controls and at the configuration file on disk. Message
 * boxes and file choosers are replaced by a scripted object that answers on the spot and records
 * what it was asked, so a whole export or import finishes inside one call. Button clicks and the
 * archive's outcome arrive through the message queue instead, and the tests have to pump it before
 * they look. Settings written through the settings manager are put in place before the page that
 * should show them is built or reloaded.
 */
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/settings/AITabContent.h"
#include "ui/settings/DrumsTabContent.h"
#include "ui/settings/GeneralTabContent.h"
#include "ui/widgets/PillToggle.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** Dialogs that answer at once as the test says, and remember what they were asked. */
struct ScriptedDialogs
{
    // Read when a question is asked, not when make() runs, so a test can change the answer between
    // two actions on the same page.
    bool confirmAnswer = true;
    // Left as an empty file, it plays a chooser that the user cancelled.
    juce::File fileToChoose;
    // Alerts are kept as "title: message", while questions and choosers leave only their titles.
    // The lists grow over the whole test, so later checks count on from earlier entries.
    juce::StringArray alerts, questions, chooserTitles;
    juce::Array<juce::File> chooserStarts;

    // The callbacks hold a pointer to this object, so it has to outlive the page that receives
    // them. The tests declare it before the page for that reason.
    SettingsDialogs make()
    {
        return { [this] (juce::MessageBoxIconType, const juce::String& title, const juce::String& message)
                 { alerts.add (title + ": " + message); },
                 [this] (const juce::String& title, const juce::String&, std::function<void (bool)> answer)
                 {
                     questions.add (title);
                     answer (confirmAnswer);
                 },
                 [this] (const juce::String& title, const juce::File& start, const juce::String&, bool,
                         std::function<void (const juce::File&)> chosen)
                 {
                     chooserTitles.add (title);
                     chooserStarts.add (start);
                     chosen (fileToChoose);
                 } };
    }
};

// Reads the configuration file afresh on each call, so a match proves that the value reached the
// disk and not just the settings held in memory. A missing key or file gives a void value, which
// is how a test can show that nothing was written.
juce::var savedAt (std::initializer_list<const char*> path)
{
    auto value = juce::JSON::parse (
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json").loadFileAsString());
    for (const auto* name : path)
    {
        const juce::var child = value[name]; // a copy: assigning the reference would free it first
        value = child;
    }
    return value;
}

// Replaces an earlier file of the same name, so a loop can plant new text under one name on each
// pass.
juce::File planted (const juce::String& name, const juce::String& text)
{
    const auto file = home().getChildFile ("files").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}
} // namespace

TEST (PillToggle, FlipsOnlyForAnOwnerThatListens)
{
    PillToggle toggle;
    toggle.setSize (50, 24);
    clickAt (toggle, { 10, 10 });
    EXPECT_FALSE (toggle.isOn) << "no callback, no change";

    // From here on the owner listens, so two clicks flip the switch on and back off, and the
    // callback hears the new state each time.
    juce::Array<bool> heard;
    toggle.onToggle = [&] (bool on) { heard.add (on); };
    clickAt (toggle, { 10, 10 });
    clickAt (toggle, { 10, 10 });
    EXPECT_EQ (heard, juce::Array<bool> ({ true, false }));
}

TEST (GeneralTab, TheTooltipsSwitchShowsOnWithoutTheKeyAndSavesOffAtOnce)
{
    GeneralTabContent page;
    EXPECT_TRUE (page.getTooltipsToggle().isOn);

    clickAt (page.getTooltipsToggle(), { 5, 5 });
    EXPECT_EQ (savedAt ({ "tooltipsEnabled" }), juce::var (false));

    // A second page takes its state from what the first one saved, so the switch must come up off.
    GeneralTabContent reopened;
    EXPECT_FALSE (reopened.getTooltipsToggle().isOn);
}

TEST (GeneralTab, TheArchiveIsBuiltOnlyAfterOkAndItsOutcomeIsToldOnTheMessageThread)
{
    ScriptedDialogs answers;
    GeneralTabContent page;
    page.dialogs = answers.make();
    const auto downloads = home().getChildFile ("Downloads");
    downloads.createDirectory();
    page.archivePlaces.downloads = downloads;

    answers.confirmAnswer = false;
    // triggerClick() only posts the click; the handler and its question run once the pending
    // messages are handled.
    page.getDiagnosticButton().triggerClick();
    runPendingMessages();
    EXPECT_EQ (answers.questions, juce::StringArray ("Generate Diagnostic Log"));
    EXPECT_FALSE (page.isBuildingArchive());
    EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFiles), 0) << "Cancel makes nothing";

    answers.confirmAnswer = true;
    // Calls the handler directly so that the state during the build can be seen: no message is
    // handled between this call and the two checks after it.
    page.onDiagnosticLogClicked();
    EXPECT_TRUE (page.isBuildingArchive()) << "the archive is built away from the message thread";
    EXPECT_FALSE (page.getDiagnosticButton().isEnabled());
    // The outcome comes back as a message, so the loop has to run until the alert is recorded. The
    // button's state is checked after that, because it is enabled again only once the build is
    // over.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! answers.alerts.isEmpty(); }));

    const auto archives = downloads.findChildFiles (juce::File::findFiles, false, "Orvantis_Diagnostic_*.zip");
    ASSERT_EQ (archives.size(), 1);
    EXPECT_EQ (answers.alerts[0], "Done: Saved to:\n" + archives[0].getFullPathName());
    EXPECT_TRUE (page.getDiagnosticButton().isEnabled());

    // Takes the folder away together with the first archive, so the next run has to create it
    // before it can write.
    downloads.deleteRecursively();
    page.onDiagnosticLogClicked();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return answers.alerts.size() == 2; }));
    EXPECT_TRUE (answers.alerts[1].startsWith ("Done: Saved to:\n" + downloads.getFullPathName())) << "a missing Downloads folder is made";

    // A Downloads folder that cannot be made: the alert names it.
    const auto plainFile = home().getChildFile ("not-a-folder");
    // A plain file stands where the parent folder would be, which makes creating a folder below it
    // fail on any platform.
    ASSERT_TRUE (plainFile.replaceWithText ("a file"));
    page.archivePlaces.downloads = plainFile.getChildFile ("Downloads");
    page.onDiagnosticLogClicked();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return answers.alerts.size() == 3; }));
    EXPECT_EQ (answers.alerts[2],
               "Error: Failed to create diagnostic log.\nCould not write to:\n" + plainFile.getChildFile ("Downloads").getFullPathName());
}

TEST (GeneralTab, ClosingThePageWhileTheArchiveIsBuiltDropsItsOutcome)
{
    // Lives outside the inner scope, so it is still there to record an alert that arrives after
    // the page is gone.
    ScriptedDialogs answers;
    {
        GeneralTabContent page;
        page.dialogs = answers.make();
        page.archivePlaces.downloads = home().getChildFile ("Downloads");
        page.onDiagnosticLogClicked();
    }
    // Hands out whatever the build may have posted before or while the page was destroyed; none of
    // it may end in an alert.
    runPendingMessages();
    EXPECT_TRUE (answers.alerts.isEmpty());
}

TEST (DrumsTab, ShowsTheDefaultsWithoutWritingAndSavesAllNineWhenOneBoxChanges)
{
    DrumsTabContent page;
    EXPECT_EQ (page.getShownMapping(), DrumMappingCsv::defaultMapping());
    EXPECT_TRUE (savedAt ({ "algorithms", "drumMapping" }).isVoid()) << "opening the page writes nothing";

    // The box ids are the MIDI notes themselves. The synchronous notification runs the page's
    // change handler before the call returns, so the file can be read on the next line.
    page.getNoteBox (6).setSelectedId (60, juce::sendNotificationSync);
    const auto saved = savedAt ({ "algorithms", "drumMapping" });
    // Ride, at index 6, holds the new 60 and the others their defaults, such as 36 for Kick,
    // although only one box was touched.
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
        EXPECT_EQ ((int) saved[DrumMappingCsv::instrumentName (k).toRawUTF8()], k == 6 ? 60 : DrumMappingCsv::defaultMapping()[(size_t) k]);

    page.getResetButton().triggerClick();
    runPendingMessages();
    EXPECT_EQ ((int) savedAt ({ "algorithms", "drumMapping", "Ride" }), 51);
}

TEST (DrumsTab, AStoredNoteOutsideTheRangeShowsTheDefault)
{
    // Stored before the page exists, because the page reads its notes as it opens. 100 lies above
    // the top note 83, so Kick falls back to 36, while 40 is in range and is shown as stored.
    SettingsManager::getInstance()->setAlgorithmIntParam ("drumMapping", "Kick", 100);
    SettingsManager::getInstance()->setAlgorithmIntParam ("drumMapping", "Snare", 40);
    DrumsTabContent page;
    EXPECT_EQ (page.getNoteBox (0).getSelectedId(), 36);
    EXPECT_EQ (page.getNoteBox (1).getSelectedId(), 40);
}

TEST (DrumsTab, ExportWritesTheFileAsksBeforeReplacingOneAndReportsAFailedWrite)
{
    ScriptedDialogs answers;
    DrumsTabContent page;
    page.dialogs = answers.make();
    const auto target = home().getChildFile ("shared").getChildFile ("mapping.csv");
    target.getParentDirectory().createDirectory();
    answers.fileToChoose = target;

    page.exportMapping();
    EXPECT_EQ (answers.chooserTitles, juce::StringArray ("Export Drum Mapping"));
    EXPECT_TRUE (answers.questions.isEmpty()) << "a new file is written without a question";
    EXPECT_EQ (target.loadFileAsString(), DrumMappingCsv::write (DrumMappingCsv::defaultMapping()));
    EXPECT_EQ (savedAt ({ "ui", "lastExportFolder" }).toString(), target.getParentDirectory().getFullPathName());

    // Recognisable text in place of the mapping lets the test tell a file left alone from one
    // written again.
    target.replaceWithText ("keep me");
    answers.confirmAnswer = false;
    page.exportMapping();
    EXPECT_EQ (answers.questions.size(), 1);
    EXPECT_EQ (target.loadFileAsString(), "keep me") << "declined, so the file stays";

    answers.confirmAnswer = true;
    page.exportMapping();
    EXPECT_EQ (target.loadFileAsString(), DrumMappingCsv::write (DrumMappingCsv::defaultMapping()));

    // The parent folder is never created, so the write fails and the page has to report it.
    answers.fileToChoose = home().getChildFile ("no such folder").getChildFile ("mapping.csv");
    page.exportMapping();
    ASSERT_EQ (answers.alerts.size(), 1);
    EXPECT_TRUE (answers.alerts[0].startsWith ("Export Failed: ")) << answers.alerts[0];

    answers.fileToChoose = juce::File();
    page.exportMapping();
    EXPECT_EQ (answers.alerts.size(), 1) << "a cancelled chooser does nothing";
}

namespace
{
struct ExportStartCase
{
    const char* what;
    bool desktopExists;
    const char* rememberedFolder; ///< below the home; none when null
    bool rememberedExists;
    const char* expectedFolder; ///< below the home; the home itself when empty
};

// GoogleTest finds this by the type of its argument and prints the case's name in failure
// messages, where it would otherwise dump the struct's bytes.
void PrintTo (const ExportStartCase& startCase, std::ostream* out)
{
    *out << startCase.what;
}

class DrumsExportStart : public ::testing::TestWithParam<ExportStartCase>
{
};

// The last case remembers a folder that is never created, so the start must fall back to the
// Desktop. With neither a remembered folder nor a Desktop, it is the home folder itself.
const ExportStartCase exportStartCases[] = {
    { "NoDesktop", false, nullptr, false, "" },
    { "Desktop", true, nullptr, false, "Desktop" },
    { "RememberedFolder", false, "shared", true, "shared" },
    { "RememberedFolderGone", true, "gone", false, "Desktop" },
};
} // namespace

TEST_P (DrumsExportStart, TheChooserStartsInAFolderThatExists)
{
    const auto& startCase = GetParam();
    if (startCase.desktopExists)
    {
        ASSERT_TRUE (home().getChildFile ("Desktop").createDirectory());
    }
    if (startCase.rememberedFolder != nullptr)
    {
        const auto remembered = home().getChildFile (startCase.rememberedFolder);
        if (startCase.rememberedExists)
        {
            ASSERT_TRUE (remembered.createDirectory());
        }
        // The path is remembered even when the folder was not created, which is what sets the
        // "gone" case apart from having no remembered folder.
        SettingsManager::getInstance()->setLastExportFolder (remembered.getFullPathName());
    }

    ScriptedDialogs answers;
    DrumsTabContent page;
    page.dialogs = answers.make();
    // No file was scripted, so the chooser counts as cancelled: its starting place is recorded and
    // nothing is exported.
    page.exportMapping();

    ASSERT_EQ (answers.chooserStarts.size(), 1);
    const auto folder = juce::String (startCase.expectedFolder).isEmpty() ? home() : home().getChildFile (startCase.expectedFolder);
    EXPECT_EQ (answers.chooserStarts[0], folder.getChildFile ("Orvantis_DrumMapping.csv"));
    EXPECT_TRUE (answers.chooserStarts[0].getParentDirectory().isDirectory());
}

// The case names become part of the test names, where GoogleTest takes letters, digits and
// underscores but no spaces. They must also differ from each other.
INSTANTIATE_TEST_SUITE_P (Folders, DrumsExportStart, ::testing::ValuesIn (exportStartCases),
                          [] (const ::testing::TestParamInfo<ExportStartCase>& info) { return std::string (info.param.what); });

TEST (DrumsTab, ImportTakesGoodLinesAndAFileWithoutAnyChangesNothing)
{
    ScriptedDialogs answers;
    DrumsTabContent page;
    page.dialogs = answers.make();

    // One good line is enough: Kick is taken despite its lower case and odd note name, and the
    // unknown Cowbell is skipped without an alert.
    answers.fileToChoose = planted ("one.csv", "kick,x,40\r\nCowbell,G#2,56\r\n");
    page.importMapping();
    EXPECT_EQ (page.getNoteBox (0).getSelectedId(), 40);
    EXPECT_EQ ((int) savedAt ({ "algorithms", "drumMapping", "Kick" }), 40);
    EXPECT_EQ (savedAt ({ "ui", "lastMidiImportFolder" }).toString(), answers.fileToChoose.getParentDirectory().getFullPathName());
    EXPECT_TRUE (answers.alerts.isEmpty());

    // Shown and saved state are both captured, so a failed import is caught whether it changes the
    // boxes or just the file.
    const auto before = page.getShownMapping();
    const auto savedBefore = juce::JSON::toString (savedAt ({ "algorithms" }));
    // The first text breaks a different rule on each line: 23 is too low, 84 too high, one line
    // has two fields and one names an unknown instrument. The second text is empty.
    for (const auto& bad : { juce::String ("Snare,D1,23\nSnare,D1,84\nSnare,D1\nCowbell,G#2,56\n"), juce::String() })
    {
        answers.fileToChoose = planted ("bad.csv", bad);
        page.importMapping();
        EXPECT_EQ (page.getShownMapping(), before);
        EXPECT_EQ (juce::JSON::toString (savedAt ({ "algorithms" })), savedBefore);
    }
    EXPECT_EQ (
        answers.alerts,
        juce::StringArray ("Import Failed: No valid drum mappings found in file.", "Import Failed: No valid drum mappings found in file."));

    answers.fileToChoose = juce::File();
    page.importMapping();
    EXPECT_EQ (answers.alerts.size(), 2) << "a cancelled chooser does nothing";
}

TEST (DrumsTab, AnExportedFileImportsBackToTheSameMapping)
{
    ScriptedDialogs answers;
    DrumsTabContent page;
    page.dialogs = answers.make();
    // None of these equals its instrument's default, so after the reset any line the import missed
    // would leave a visible difference.
    const int notes[] = { 24, 83, 60, 61, 62, 63, 64, 65, 66 };
    // Without a notification the change handler does not run, so the export has to take its notes
    // from the boxes and not rely on an earlier save.
    for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
        page.getNoteBox (k).setSelectedId (notes[k], juce::dontSendNotification);
    const auto exported = page.getShownMapping();

    answers.fileToChoose = home().getChildFile ("roundtrip.csv");
    page.exportMapping();
    // Puts the defaults back first; otherwise the last check would pass even if the import did
    // nothing. The same scripted file answers both choosers.
    page.resetToGeneralMidi();
    page.importMapping();
    EXPECT_EQ (page.getShownMapping(), exported);
}

TEST (AITab, AllSixSwitchesShowOnAndTurningOneOffWritesTheSix)
{
    AITabContent page;
    for (int i = 0; i < AITabContent::numCleaningSteps; ++i)
        EXPECT_TRUE (page.getCleaningToggle (i).isOn) << i;

    // Index 2 is the switch saved as "enforceKey". The five others were not touched, yet they must
    // be written as true beside it.
    clickAt (page.getCleaningToggle (2), { 5, 5 });
    const auto saved = savedAt ({ "postProcessToggles" });
    for (const auto* key : { "quantize", "clampPitch", "limitPolyphony", "clampDuration", "trimToLength" })
        EXPECT_EQ (saved[key], juce::var (true)) << key;
    EXPECT_EQ (saved["enforceKey"], juce::var (false));
}

TEST (AITab, TheDefaultProviderIsSelectedByIdAndAPickSavesIt)
{
    auto* settings = SettingsManager::getInstance();
    // The list may already hold providers, so later counts and ids are worked out from this
    // number.
    const auto existing = settings->getProviderSummaries().size();
    // Both entries carry the same display name, so only their ids can tell which one is selected.
    settings->addProvider ({ "twin-a", "Twin", "openai-compatible", "http://127.0.0.1:1", "m", "sk-never-listed-0123456789", true });
    settings->addProvider ({ "twin-b", "Twin", "gemini", "", "m", "", false });
    settings->setDefaultProviderId ("nobody");

    AITabContent page;
    page.loadProvidersFromConfig();
    auto& box = page.getProviderBox();
    EXPECT_EQ (box.getNumItems(), existing + 2);
    EXPECT_EQ (box.getSelectedId(), 0) << "a default that matches no entry selects nothing";
    EXPECT_TRUE (page.getSelectedProviderId().isEmpty());

    // Item ids follow the list order from 1, since 0 means no selection in a combo box. With no
    // earlier providers twin-a is 1 and twin-b is 2, so this picks the entry added last.
    box.setSelectedId (existing + 2, juce::sendNotificationSync);
    EXPECT_EQ (page.getSelectedProviderId(), "twin-b") << "two entries of one name each select their own";
    EXPECT_EQ (savedAt ({ "ui", "defaultProviderId" }).toString(), "twin-b");

    // Removes the provider that was just made the default, so the reloaded list has no entry to
    // match and must select nothing, not slide to a neighbour.
    settings->removeProvider ("twin-b");
    page.loadProvidersFromConfig();
    EXPECT_EQ (box.getNumItems(), existing + 1);
    EXPECT_EQ (box.getSelectedId(), 0);

    settings->setDefaultProviderId ("twin-a");
    page.loadProvidersFromConfig();
    EXPECT_EQ (box.getText(), "Twin");
    EXPECT_EQ (page.getSelectedProviderId(), "twin-a");
}

TEST (AITab, ConfigureCallsItsCallbackOnlyWhenOneIsInstalled)
{
    AITabContent page;
    page.getConfigureButton().triggerClick();
    // The first click has to be handled before the callback is installed. Left in the queue, it
    // would reach the new callback and the count would be 2.
    runPendingMessages();

    int calls = 0;
    page.onConfigureProviders = [&] { ++calls; };
    page.getConfigureButton().triggerClick();
    runPendingMessages();
    EXPECT_EQ (calls, 1);
}

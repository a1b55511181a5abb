/*
 * Drives whole editor windows on real processors to check the undo key, the status line, the
 * shared theme, tooltips and which window owns the update check. Keys and callbacks are called
 * directly, and the message loop runs only in the last test, so a change must either reach the
 * window synchronously or be pushed on by the test. Each processor is declared before its editor,
 * so the editor is destroyed first. The theme and the update check belong to the process, which is
 * why their tests build two windows.
 */
#include "../UiTestSupport.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"
#include "ui/views/MidiHistoryOverlay.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// JUCE maps commandModifier to Ctrl on Linux and Windows and to Command on macOS.
const auto commandZ = juce::KeyPress ('Z', juce::ModifierKeys::commandModifier, 0);

juce::String statusText (OrvantisAudioProcessorEditor& editor)
{
    return editor.getStatusBar().getLabel().getText();
}

void addGenerations (OrvantisAudioProcessor& processor, int count)
{
    juce::Array<Generation> batch;
    for (int i = 0; i < count; ++i)
        batch.add (makeTestGeneration ("gen" + juce::String (i)));
    processor.getGenerationManager().addGenerations (batch);
}
} // namespace

TEST (EditorKeys, CommandZUndoesTheLastDeletionOfGenerations)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    addGenerations (processor, 3);
    // The first and third of three go, so the undo has to bring back two generations in one step,
    // from either side of the one that stayed. The ids are copied before the removal changes the
    // list.
    const auto ids = juce::StringArray { processor.getGenerationManager().getGenerations()[0].id,
                                         processor.getGenerationManager().getGenerations()[2].id };
    processor.getGenerationManager().removeGenerationsUndoable (ids);
    ASSERT_EQ (processor.getGenerationManager().getNumGenerations(), 1);

    EXPECT_TRUE (editor.keyPressed (commandZ));
    EXPECT_EQ (processor.getGenerationManager().getNumGenerations(), 3);
    // A press with nothing to undo is reported as unused, which leaves the key to whoever is next
    // in line, such as the host.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z')) == false) << "nothing is left to undo";
}

TEST (EditorKeys, OtherKeysPassOn)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    addGenerations (processor, 1);
    // With a deletion waiting to be undone, each key below is refused for what it is and not
    // because there is nothing to undo.
    processor.getGenerationManager().removeGenerationsUndoable ({ processor.getGenerationManager().getGenerations()[0].id });

    const juce::KeyPress passed[] {
        juce::KeyPress ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0),
        juce::KeyPress ('Z'),
        juce::KeyPress ('Y', juce::ModifierKeys::commandModifier, 0),
    };
    for (const auto& key : passed)
        EXPECT_FALSE (editor.keyPressed (key)) << key.getTextDescription();

    // A key could return false and still have acted; the count shows that the deletion stands.
    EXPECT_EQ (processor.getGenerationManager().getNumGenerations(), 0);
    // This press also proves that the undo step was still there while the other keys were refused.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0)))
        << "other modifiers are not looked at";
}

// Walks the line through its three hints. No message loop runs, so updateStatusBar is called by
// hand after each change.
TEST (EditorStatusLine, FollowsTheTakeAndTheResults)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    EXPECT_EQ (statusText (editor), "Record MIDI or drag a file to get started");

    processor.installMasterTake (makeBuffer ({ { 60, 0.0, 1.0 } }), 120.0);
    editor.updateStatusBar();
    EXPECT_EQ (statusText (editor), "Choose an algorithm and click Generate");

    addGenerations (processor, 2);
    editor.updateStatusBar();
    EXPECT_EQ (statusText (editor), "Results appear in the right panel");
    EXPECT_EQ (editor.getStatusBar().getLabel().findColour (juce::Label::textColourId).getARGB(), 0xffe0e0e0u);

    // The ids are gathered first, because the removal changes the very list being walked.
    juce::StringArray all;
    for (const auto& generation : processor.getGenerationManager().getGenerations())
        all.add (generation.id);
    processor.getGenerationManager().removeGenerationsUndoable (all);
    editor.updateStatusBar();
    EXPECT_EQ (statusText (editor), "Choose an algorithm and click Generate");

    // The hint comes back only once the count passes the highest one announced.
    addGenerations (processor, 2);
    // Two results were announced before, and two are here again, which is not more than 2, so the
    // hint stays. The next one makes 3 and brings the results hint back.
    editor.updateStatusBar();
    EXPECT_EQ (statusText (editor), "Choose an algorithm and click Generate");
    addGenerations (processor, 1);
    editor.updateStatusBar();
    EXPECT_EQ (statusText (editor), "Results appear in the right panel");
}

TEST (EditorStatusLine, FollowsTheTakeAsSoonAsTheWindowShowsIt)
{
    // No message loop runs here, so the window's 100 ms tick never comes: what the status line
    // says, it says because the take arrived.
    const std::vector<FixtureNote> phrase { { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 } };
    // One way for a take to arrive. The action gets the processor, the driver and the editor, and
    // uses those it needs. An ASSERT that fails inside it leaves only that action, so the loop
    // below checks the outcome again.
    struct Source
    {
        const char* name;
        std::function<void (OrvantisAudioProcessor&, BlockDriver&, OrvantisAudioProcessorEditor&)> bringTake;
    };
    const Source sources[] = {
        { "recorded from the host",
          [&] (OrvantisAudioProcessor& processor, BlockDriver& driver, OrvantisAudioProcessorEditor&)
          {
              // Playing starts a recording only while this setting is on.
              ASSERT_TRUE (processor.isAutoRecordOnPlay());
              driver.playHead().setPlaying (true);
              // 3 * 44100 samples are three seconds at the driver's rate.
              driver.play (makeBuffer (phrase, 120.0, 44100.0), 3 * 44100);
              driver.playHead().setPlaying (false);
              // The processor learns that the playhead has stopped from a further block, and the
              // recording ends there.
              driver.processBlock();
              ASSERT_EQ (processor.getRecordState(), RecordState::Stopped);
              // Delivers the pending asynchronous update at once, in place of the message loop
              // that would otherwise do it.
              processor.handleUpdateNowIfNeeded();
          } },
        { "dropped on the roll",
          [&] (OrvantisAudioProcessor&, BlockDriver&, OrvantisAudioProcessorEditor& editor)
          {
              const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("dropped.mid");
              ASSERT_TRUE (writeMidiFile (file, phrase, 120.0));
              ASSERT_TRUE (editor.getLeftPanel().getPianoRoll().loadFirstReadableMidiFile ({ file.getFullPathName() }));
          } },
        { "sent back from a generation",
          [&] (OrvantisAudioProcessor&, BlockDriver&, OrvantisAudioProcessorEditor& editor)
          { editor.getRightPanel().generationsTable.onSendToInput (makeBuffer (phrase, 120.0, 44100.0), 44100.0, 120.0, 2.0); } },
        { "taken from the history",
          [&] (OrvantisAudioProcessor&, BlockDriver&, OrvantisAudioProcessorEditor& editor)
          {
              const auto stored = makeBuffer (phrase, 120.0, 44100.0);
              SettingsManager::getInstance()->addMidiHistoryEntry (stored, 44100.0, 120.0, "MIDI Import", "old", 0.0, 0.0);
              auto& panel = editor.getLeftPanel();
              panel.showMidiHistoryOverlay();
              // The overlay has to exist before its callback can stand in for the user's choice.
              ASSERT_NE (panel.getHistoryOverlay(), nullptr);
              panel.getHistoryOverlay()->onMidiSelected (stored, SettingsManager::getInstance()->getMidiHistory()[0]);
          } },
    };

    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.name);
        // Every source gets a fresh processor and window, so a take left by one path cannot make
        // the next one pass. The first hint, asserted below, confirms the empty start.
        OrvantisAudioProcessor processor;
        BlockDriver driver (processor, 44100.0, 512);
        OrvantisAudioProcessorEditor editor (processor);
        ASSERT_EQ (statusText (editor), "Record MIDI or drag a file to get started");

        source.bringTake (processor, driver, editor);

        ASSERT_EQ (processor.getRecordState(), RecordState::Stopped);
        EXPECT_FALSE (editor.getLeftPanel().getEmptyHintLabel().isVisible()) << "the master panel shows the take";
        EXPECT_EQ (statusText (editor), "Choose an algorithm and click Generate");
    }
}

// The take is installed before the window exists and updateStatusBar is not called, so the text
// must come from the editor's own construction.
TEST (EditorStatusLine, ATakeRestoredWithTheProjectIsTheFirstThingItReads)
{
    OrvantisAudioProcessor processor;
    processor.installMasterTake (makeBuffer ({ { 60, 0.0, 1.0 } }), 120.0);
    OrvantisAudioProcessorEditor editor (processor);
    EXPECT_EQ (statusText (editor), "Choose an algorithm and click Generate");
}

TEST (EditorTheme, ClosingOneOfTwoWindowsKeepsTheOthersTheme)
{
    OrvantisAudioProcessor first, second;
    auto a = std::make_unique<OrvantisAudioProcessorEditor> (first);
    auto b = std::make_unique<OrvantisAudioProcessorEditor> (second);
    // The default look and feel is one pointer for the process, and the window built last has set
    // it.
    ASSERT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &b->getTheme());

    // The default no longer points to this window's theme, so closing it must leave the pointer
    // alone. Clearing it regardless would strip the window that is still open.
    a.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &b->getTheme());

    b.reset();
    // JUCE falls back to a look and feel of its own, so the cast gives null once no window's theme
    // is installed.
    EXPECT_EQ (dynamic_cast<OrvantisLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (EditorTheme, TooltipsFollowTheSetting)
{
    OrvantisAudioProcessor processor;
    {
        OrvantisAudioProcessorEditor editor (processor);
        EXPECT_NE (editor.getTooltipWindow(), nullptr);
    }
    // Written after the first editor has closed and before the second is built; the setting is
    // checked on a new window, not on an open one.
    setSetting ({}, "tooltipsEnabled", false);
    OrvantisAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getTooltipWindow(), nullptr);
}

TEST (EditorUpdateCheck, OnlyTheFirstWindowOfTheProcessSchedulesIt)
{
    // Windows built by earlier tests may have claimed the check, and that claim outlives them.
    OrvantisAudioProcessorEditor::resetUpdateCheckForTesting();
    OrvantisAudioProcessor first, second;
    auto a = std::make_unique<OrvantisAudioProcessorEditor> (first);
    OrvantisAudioProcessorEditor b (second);
    EXPECT_TRUE (a->isUpdateCheckScheduled());
    EXPECT_FALSE (b.isUpdateCheckScheduled());

    // A window closed before its check started (a host's short-lived first editor) hands the
    // check to the next window built.
    a.reset();
    // The processor is used again, as its first editor is gone.
    OrvantisAudioProcessorEditor c (first);
    EXPECT_TRUE (c.isUpdateCheckScheduled());
    // The window that stayed open has had no turn of the message loop in which to take over, so
    // the new one gets the check and it is not scheduled twice.
    EXPECT_FALSE (b.isUpdateCheckScheduled());
}

TEST (EditorUpdateCheck, AWindowAlreadyOpenTakesTheCheckOfOneClosedBeforeItStarted)
{
    OrvantisAudioProcessorEditor::resetUpdateCheckForTesting();
    OrvantisAudioProcessor first, second;
    auto shortLived = std::make_unique<OrvantisAudioProcessorEditor> (first);
    OrvantisAudioProcessorEditor staying (second);
    ASSERT_FALSE (staying.isUpdateCheckScheduled());

    shortLived.reset();
    // Here no new window is built, so the open one has to pick up the check by itself; the message
    // loop runs to give it the chance.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return staying.isUpdateCheckScheduled(); }));
}

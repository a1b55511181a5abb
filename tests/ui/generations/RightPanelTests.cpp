/*
 * Drives a RightPanel over a real processor by calling what its buttons, switches and timer call,
 * then checks the generation manager, playback state, saved settings, receiver registry and log.
 * The processor exists first and the panel is built on demand, because its constructor reads the
 * saved settings and the receivers registered by then. Tests therefore save settings and claim
 * slots before their first call to panel(), unless they need the panel to be surprised by a later
 * change. Hand-made calls to timerCallback() replace waiting for the panel's timer, and log checks
 * come after a flush.
 */
#include "helpers/BlockDriver.h"
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "ui/UiTestSupport.h"

#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/generations/GenerationMidiExport.h"
#include "ui/generations/ReceiverRegistryReset.h"
#include "ui/generations/RightPanel.h"
#include "ui/generations/TestPatternFiles.h"
#include "ui/views/ProcessorPlayback.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace orvantis::test;

namespace
{
// The loop is pinned to 0..1 s whatever makeTestGeneration set, so a ticked clip has a loop to
// play and the tests can reason about its length.
Generation clip (const juce::String& name, bool favourite = false, bool ticked = false)
{
    auto g = makeTestGeneration (name);
    g.isFavorite = favourite;
    g.isSelectedForPlay = ticked;
    g.loopStartTime = 0.0;
    g.loopEndTime = 1.0;
    return g;
}

// Call this before reading the log. A line still in the queue would fail a check that expects it
// and, worse, let a check that expects its absence pass.
void flushLog()
{
    OVLogger::getInstance()->flushQueuedLines();
}

/** Lets at least `milliseconds` of the undo window's clock pass with the message loop running. */
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A processor at 44.1 kHz with DAW-Sync saved off, so Play Selected starts at once. */
struct PanelFixture : public ::testing::Test
{
    // The processor member is already constructed when the setting is written, so the false is
    // picked up only when panel() builds the panel. A test can overwrite it until then.
    PanelFixture()
    {
        setSetting ({}, "syncToDAWEnabled", false);
        processor.prepareToPlay (44100.0, 512);
    }

    // Builds the panel on the first call and hands back the same one afterwards, so the first call
    // fixes which saved settings and receivers the panel starts from. The size gives the layout
    // code real bounds before a test looks at a component.
    RightPanel& panel()
    {
        if (rightPanel == nullptr)
        {
            rightPanel = std::make_unique<RightPanel> (processor.getGenerationManager(), processor);
            rightPanel->setSize (900, 600);
        }
        return *rightPanel;
    }

    GenerationManager& manager() { return processor.getGenerationManager(); }

    // The order of these two members matters: the panel is handed references to the processor and
    // its manager, and members are destroyed in reverse, so the panel goes first.
    OrvantisAudioProcessor processor;
    std::unique_ptr<RightPanel> rightPanel;
};

// Claims a slot in the normal way and then sets its heartbeat to 0, which leaves a slot that is
// claimed but looks as if its owner stopped long ago.
int claimGhost (SharedReceiverRegistry& registry, const juce::String& name, const juce::String& uuid)
{
    const auto slot = registry.registerReceiver (name, uuid, false);
    registry.getData()->slots[slot].heartbeatMs = 0;
    return slot;
}
} // namespace

TEST_F (PanelFixture, DeleteAllKeepsFavouritesAndOnePressBringsAllTwoHundredBack)
{
    juce::Array<Generation> batch;
    // Every fiftieth clip is a favourite, that is 0, 50, 100 and 150, so four must survive a
    // declined confirmation and 196 go. All are ticked, so the later check can show that the
    // deletion also leaves the survivors unticked.
    for (int i = 0; i < 200; ++i)
        batch.add (clip ("g" + juce::String (i), i % 50 == 0, true));
    manager().addGenerations (batch);
    ASSERT_EQ (manager().getNumGenerations(), 200);

    // The hook answers in place of the confirmation dialog. Returning false means "keep the
    // favourites", not "cancel": the other clips are still deleted.
    bool asked = false;
    panel().confirmDeleteFavouritesForTesting = [&asked]
    {
        asked = true;
        return false;
    };
    panel().deleteAllPressed();
    EXPECT_TRUE (asked) << "with favourites present the user is asked";
    EXPECT_EQ (manager().getNumGenerations(), 4) << "favourites stay unless the user confirms";
    EXPECT_EQ (panel().getDeleteAllButton().getButtonText(), "Undo?");
    for (const auto& g : manager().getGenerations())
        EXPECT_FALSE (g.isSelectedForPlay);

    // While the button reads "Undo?" the same handler undoes. One press must bring back all 196
    // clips, which holds only if they were removed in a single transaction; canUndo() being false
    // afterwards shows that none is left over. Comparing the last entry checks that the old order
    // returns as well.
    panel().deleteAllPressed();
    EXPECT_EQ (manager().getNumGenerations(), 200);
    EXPECT_EQ (manager().getGenerations()[199].filename, batch[199].filename);
    EXPECT_EQ (panel().getDeleteAllButton().getButtonText(), "Delete\nAll");
    EXPECT_FALSE (manager().getUndoManager().canUndo());
}

TEST_F (PanelFixture, DeleteAllRemovesFavouritesWhenTheUserConfirms)
{
    manager().addGeneration (clip ("fav", true));
    manager().addGeneration (clip ("plain"));
    panel().confirmDeleteFavouritesForTesting = [] { return true; };
    panel().deleteAllPressed();
    EXPECT_EQ (manager().getNumGenerations(), 0);
}

// The undo history is shared with the editor, so the button may only undo while its own deletion
// is still the newest transaction. The count runs 3, 2 after the earlier removal, 0 after the
// button, 2 after the outside undo, and must stay 2 at the second press; a blind undo would make
// it 3.
TEST_F (PanelFixture, UndoUndoesOnlyItsOwnDeletionWhileItIsTheNewest)
{
    manager().addGeneration (clip ("earlier"));
    manager().addGeneration (clip ("a", false, true));
    manager().addGeneration (clip ("b", false, true));
    // Leaves an older transaction in the history. Without it the stray press would have nothing to
    // undo and the test could not fail.
    manager().removeGenerationsUndoable ({ manager().getGenerations()[0].id });

    panel().deleteSelectedPressed();
    ASSERT_EQ (manager().getNumGenerations(), 0);

    manager().getUndoManager().undo(); // Ctrl+Z in the editor took the deletion back already
    ASSERT_EQ (manager().getNumGenerations(), 2);

    panel().deleteSelectedPressed(); // the "Undo?" press must not undo the earlier transaction
    EXPECT_EQ (manager().getNumGenerations(), 2);
    EXPECT_EQ (panel().getDeleteSelectedButton().getButtonText(), "Delete\nSelected");
}

// Each press that deletes opens its own undo window. By t = 2.7 s the reset belonging to the press
// at t = 0 has come due, but the window opened at t = 2 s is only 0.7 s old and must stay open. A
// reset that did not check which window it belongs to would close it here.
TEST_F (PanelFixture, TheUndoWindowClosesAfterItsTimeAndAnEarlierResetNeverCutsALaterWindowShort)
{
    manager().addGeneration (clip ("a"));
    panel().deleteAllPressed(); // t = 0: deletes
    pump (1000);
    panel().deleteAllPressed(); // t = 1 s: undoes
    pump (1000);
    panel().deleteAllPressed(); // t = 2 s: deletes again
    EXPECT_EQ (manager().getNumGenerations(), 0);
    pump (700); // past the first press's reset
    EXPECT_EQ (panel().getDeleteAllButton().getButtonText(), "Undo?");
    // Polls for the caption instead of pumping a fixed time, so the check does not depend on the
    // exact length of the window.
    runMessageLoopUntil ([this] { return panel().getDeleteAllButton().getButtonText() == "Delete\nAll"; });
    EXPECT_EQ (panel().getDeleteAllButton().getButtonText(), "Delete\nAll");
}

TEST_F (PanelFixture, PlaySelectedPlaysTheTickedGenerationsAndTheButtonTurnsIntoStop)
{
    manager().addGeneration (clip ("one", false, true));
    manager().addGeneration (clip ("two", false, true));
    BlockDriver driver (processor, 44100.0, 512);

    // No single row plays here, so the table reports -2 for a playing selection; -1 means nothing
    // plays.
    panel().playOrStopSelected();
    EXPECT_EQ (panel().generationsTable.getPlayback().getPlayingRow(), -2);
    EXPECT_TRUE (ProcessorPlayback::isGenerationPlaybackActive (processor));

    // Twenty blocks of 512 samples are 10240 samples, about 0.23 s of the one-second loop, so the
    // note-ons must come from its opening part.
    const auto events = driver.run (20);
    const auto noteOns = filterEvents (events, [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    EXPECT_FALSE (noteOns.empty());

    // One tick lets the panel compare its buttons with the playback state; the caption and the
    // pulsing are read only after it, here and again after the stop.
    panel().timerCallback();
    EXPECT_EQ (panel().getPlaySelectedButton().getButtonText(), "Stop\nSelected");
    EXPECT_TRUE (panel().getPlaySelectedButton().isPulsing());

    panel().playOrStopSelected();
    EXPECT_FALSE (ProcessorPlayback::isGenerationPlaybackActive (processor));
    EXPECT_EQ (panel().generationsTable.getPlayback().getPlayingRow(), -1);
    panel().timerCallback();
    EXPECT_EQ (panel().getPlaySelectedButton().getButtonText(), "Play\nSelected");
}

// Stopping takes two steps on two sides: the panel stops playback and leaves a request, and the
// audio callback acts on it in a later block. That is why blocks are run both before stopAll(), so
// playback is under way, and after it.
TEST_F (PanelFixture, StopAllStopsEverythingAndAsksTheAudioThreadToResetTheRings)
{
    manager().addGeneration (clip ("one", false, true));
    BlockDriver driver (processor, 44100.0, 512);
    panel().playOrStopSelected();
    driver.run (2);

    panel().stopAll();
    driver.run (2);
    EXPECT_FALSE (ProcessorPlayback::isGenerationPlaybackActive (processor));
    EXPECT_EQ (panel().generationsTable.getPlayback().getPlayingRow(), -1);
    flushLog();
    EXPECT_TRUE (logContains ("PANIC: Stopping all, resetting connections"));
}

// The count follows the ticks alone: "b" is also a favourite and still counts once, "c" is not
// ticked, which gives 2. At zero the number disappears from the caption and the button is both
// disabled and dimmed.
TEST_F (PanelFixture, TheCheckedCountDrivesTheBulkButtons)
{
    manager().addGeneration (clip ("a", false, true));
    manager().addGeneration (clip ("b", true, true));
    manager().addGeneration (clip ("c"));
    panel().timerCallback();
    EXPECT_EQ (panel().getExportSelectedButton().getButtonText(), "Export\nSelected (2)");
    EXPECT_TRUE (panel().getDeselectAllButton().isEnabled());

    panel().selectAll (false);
    panel().timerCallback();
    EXPECT_EQ (panel().getExportSelectedButton().getButtonText(), "Export\nSelected");
    EXPECT_FALSE (panel().getExportSelectedButton().isEnabled());
    EXPECT_FLOAT_EQ (panel().getExportSelectedButton().getAlpha(), 0.4f);
}

// The name is made harmless for the file system character by character: the two dots and the slash
// of "../a.mid" become three underscores, while the dot of the extension stays, giving "___a.mid"
// inside the chosen folder. "b.mid" is not ticked, so exactly one file may appear.
TEST_F (PanelFixture, ExportSelectedWritesTheTickedGenerationsAndRemembersTheFolder)
{
    auto a = clip ("a", false, true);
    a.filename = "../a.mid";
    manager().addGeneration (a);
    manager().addGeneration (clip ("b.mid"));
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("out");
    folder.createDirectory();
    // Answers in place of the folder chooser, so the export runs through without a dialog and the
    // folder to be remembered is known.
    panel().chooseExportFolderForTesting = [folder] { return folder; };

    panel().exportSelected();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (folder.getChildFile ("___a.mid").existsAsFile());
    EXPECT_TRUE (panel().getLastExportReport().contains ("1 MIDI file written"));
    EXPECT_EQ (savedSetting ("ui", "lastExportFolder").toString(), folder.getFullPathName());
}

// Saving alone changes nothing in the processor, as the check before panel() shows; building the
// panel is what pushes the saved values in. Live Mode in turn disables Play Selected from the
// start, without any click.
TEST_F (PanelFixture, SavedSwitchesAreRestoredAndPushedIntoTheProcessor)
{
    setSetting ({}, "liveModeEnabled", true);
    setSetting ({}, "playBothEnabled", true);
    setSetting ({}, "groupingMode", 1);
    EXPECT_FALSE (processor.isPlayBothEnabled());

    auto& p = panel();
    EXPECT_TRUE (processor.isPlayBothEnabled());
    EXPECT_FALSE (processor.isSyncToDawEnabled()) << "a saved false leaves the processor's switch alone";
    EXPECT_FALSE (p.getPlaySelectedButton().isEnabled());
    EXPECT_FLOAT_EQ (p.getPlaySelectedButton().getAlpha(), 0.4f);
    EXPECT_EQ (p.getPlaySelectedButton().getTooltip(), "Disabled in Live Mode - use the Play button on each row");
    EXPECT_TRUE (p.getGroupBySourceToggle().getOn());
    EXPECT_EQ (p.generationsTable.getGroupingMode(), 1);
}

// An absent setting and a saved false differ: only the absent one falls back to on. The fixture
// has saved false, so the property has to be removed before the panel is built, and the inner
// scope gives the settings lock back before the panel reads them.
TEST_F (PanelFixture, AnAbsentDawSyncSettingTurnsItOn)
{
    {
        auto* settings = SettingsManager::getInstance();
        const juce::ScopedLock lock (settings->getLock());
        settings->getConfigData().getDynamicObject()->removeProperty ("syncToDAWEnabled");
    }
    panel();
    EXPECT_TRUE (processor.isSyncToDawEnabled());
    EXPECT_TRUE (panel().getDawSyncToggle().getOn());
}

// Grouping mode 1 is by source, 2 by receiver and 0 none. Clicking source and then receiver must
// end at 2 with the first switch off, not with both on. The receiver is registered before the
// panel exists because that switch is available only while there is one.
TEST_F (PanelFixture, TheGroupingSwitchesExcludeEachOtherAndAreSaved)
{
    SharedReceiverRegistry receiver;
    ASSERT_GE (receiver.registerReceiver ("Bass", "uuid-bass", false), 0);
    auto& p = panel();
    ASSERT_TRUE (p.getGroupByReceiverToggle().isAvailable());

    p.getGroupBySourceToggle().mouseDown (mouseAt (p.getGroupBySourceToggle(), { 5, 5 }));
    p.getGroupByReceiverToggle().mouseDown (mouseAt (p.getGroupByReceiverToggle(), { 5, 5 }));
    EXPECT_FALSE (p.getGroupBySourceToggle().getOn());
    EXPECT_EQ (p.generationsTable.getGroupingMode(), 2);
    EXPECT_EQ ((int) savedSetting ({}, "groupingMode"), 2);
}

// One width to lay out, whether the test controls are shown, and the header height expected for
// the two.
struct HeaderCase
{
    int width;
    bool testControls;
    int height;
};

class HeaderLayout : public PanelFixture, public ::testing::WithParamInterface<HeaderCase>
{
};

// The setting has to be saved before panel() is called, since the test controls are decided from
// it; the width can change afterwards because resizing lays the header out again.
TEST_P (HeaderLayout, FollowsTheWidth)
{
    setSetting ({}, "showTestControls", GetParam().testControls);
    panel().setSize (GetParam().width, 600);
    EXPECT_EQ (panel().getHeaderHeight(), GetParam().height);
    EXPECT_EQ (panel().getTestButton().isVisible(), GetParam().testControls);
}

// The cases sit in pairs one pixel below and exactly at a breakpoint: 536 and 696 without the test
// controls, 754 with them. Each breakpoint passed lowers the header by 36, from 142 to 106 to 70.
// The extra controls need room, so the last step comes 58 pixels later.
INSTANTIATE_TEST_SUITE_P (Widths, HeaderLayout,
                          ::testing::Values (HeaderCase { 535, false, 142 }, HeaderCase { 536, false, 106 }, HeaderCase { 695, false, 106 },
                                             HeaderCase { 696, false, 70 }, HeaderCase { 753, true, 106 }, HeaderCase { 754, true, 70 }));

TEST_F (PanelFixture, InThePanelOfTheNarrowestWindowNoSwitchLiesOverAnother)
{
    // The panel the smallest window leaves beside a master panel at its narrowest, in the
    // window's own units at 100 % and at scale 2.
    for (const auto width : { 90, 175 })
    {
        panel().setSize (width, 600);
        const std::vector<juce::Component*> parts { &panel().getReceiverToggle(),      &panel().getDawSyncToggle(),
                                                    &panel().getLiveModeToggle(),      &panel().getPlayBothToggle(),
                                                    &panel().getGroupBySourceToggle(), &panel().getGroupByReceiverToggle() };
        for (size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_TRUE (panel().getLocalBounds().contains (parts[i]->getBounds())) << width << " switch " << i;
            // Starting at i + 1 compares each pair once and never a switch with itself, which
            // would always intersect.
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE (parts[i]->getBounds().intersects (parts[j]->getBounds())) << width << " switches " << i << " and " << j;
        }
    }
}

//==============================================================================
TEST_F (PanelFixture, TheLastReceiverLeavingTurnsRoutingAndGroupingOffAndItsReturnTurnsRoutingBackOn)
{
    // The receiver and both saved choices must be there before the panel is built, so that it
    // starts with routing on and grouped by receiver.
    SharedReceiverRegistry receiver;
    const auto slot = receiver.registerReceiver ("Bass", "uuid-bass", false);
    ASSERT_GE (slot, 0);
    setSetting ({}, "receiverModeEnabled", true);
    setSetting ({}, "groupingMode", 2);

    auto& p = panel();
    EXPECT_TRUE (p.getReceiverToggle().getOn());
    EXPECT_TRUE (p.getReceiverToggle().isAvailable());

    // The panel learns of the departure at its next tick. It turns the switches off for display
    // and table only and leaves the saved routing choice true. When a receiver returns, routing
    // comes back on, but grouping does not.
    receiver.unregisterReceiver (slot, "uuid-bass");
    p.timerCallback();
    EXPECT_FALSE (p.getReceiverToggle().getOn());
    EXPECT_FALSE (p.getReceiverToggle().isAvailable());
    EXPECT_FALSE (p.getGroupByReceiverToggle().getOn());
    EXPECT_FALSE (p.generationsTable.isReceiverMode());
    EXPECT_EQ (p.generationsTable.getGroupingMode(), 0);
    EXPECT_TRUE (SettingsManager::getInstance()->getReceiverModeEnabled (false)) << "the user's choice stays";

    ASSERT_GE (receiver.registerReceiver ("Bass", "uuid-bass", false), 0);
    p.timerCallback();
    EXPECT_TRUE (p.getReceiverToggle().getOn());
    EXPECT_FALSE (p.getGroupByReceiverToggle().getOn());
}

// With one live receiver present, the double click must not wipe the registry: it frees the ghost,
// and the live receiver keeps the very slot index it had. The missing HARD RESET line shows that
// the gentler path was taken.
TEST_F (PanelFixture, AHardResetFreesGhostsButNeverALiveReceiver)
{
    SharedReceiverRegistry receivers;
    const auto live = receivers.registerReceiver ("Live", "uuid-live", false);
    const auto ghost = claimGhost (receivers, "Ghost", "uuid-ghost");
    ASSERT_GE (live, 0);
    ASSERT_GE (ghost, 0);

    auto& p = panel(); // its construction cleans the ghost up already
    EXPECT_EQ (receivers.getSlotForUuid ("uuid-ghost"), -1);

    // The ghost is claimed a second time because building the panel already freed the first one;
    // otherwise the double click would have nothing to do.
    claimGhost (receivers, "Ghost", "uuid-ghost");
    p.getReceiverToggle().mouseDoubleClick (mouseAt (p.getReceiverToggle(), { 5, 5 }));
    EXPECT_EQ (receivers.getSlotForUuid ("uuid-live"), live);
    EXPECT_EQ (receivers.getSlotForUuid ("uuid-ghost"), -1);
    flushLog();
    EXPECT_FALSE (logContains ("HARD RESET reason=toggle-double-click"));
}

// The counterpart to the test above: only a ghost is left, so the full wipe is allowed and its log
// line must appear. The ghost is claimed after the panel is built, since construction would have
// freed it.
TEST_F (PanelFixture, AHardResetWithNoLiveReceiverWipesEverySlot)
{
    SharedReceiverRegistry receivers;
    auto& p = panel();
    claimGhost (receivers, "Ghost", "uuid-ghost");

    p.performReceiverRegistryRecovery ("toggle-double-click", true);
    // Looks at the raw shared data instead of asking the registry, so leftovers that a lookup
    // would skip, such as an old name or heartbeat, are found too.
    const auto* data = receivers.getData();
    EXPECT_EQ (data->header.count.load(), 0);
    for (const auto& slot : data->slots)
    {
        EXPECT_FALSE (slot.isClaimed());
        EXPECT_EQ (slot.heartbeatMs.load(), 0);
        EXPECT_EQ (slot.name[0].load(), 0);
    }

    // Registering again shows that a wiped slot can be claimed, and a write position of 0 that its
    // new owner does not inherit the old one's data.
    const auto reclaimed = receivers.registerReceiver ("New", "uuid-new", false);
    ASSERT_GE (reclaimed, 0);
    EXPECT_EQ (receivers.getData()->slots[reclaimed].writePos.load(), 0u) << "the new owner starts from an empty ring";
    flushLog();
    EXPECT_TRUE (logContains ("[SharedRegistry] HARD RESET reason=toggle-double-click"));
}

// Calls the wipe directly, without the panel's decision before it. Even then a claimed slot is
// left alone: the four others are reported as wiped, the receiver is found at its old index and
// the count stays 1.
TEST (ReceiverRegistryReset, ASlotClaimedUnderTheLockIsKept)
{
    SharedReceiverRegistry registry;
    const auto slot = registry.registerReceiver ("Bass", "uuid-bass", false);
    ASSERT_GE (slot, 0);
    juce::Array<int> wiped;
    EXPECT_EQ (ReceiverRegistryReset::wipeUnclaimedSlots (registry, "test", wiped), ReceiverRegistryReset::Outcome::wiped);
    EXPECT_EQ (wiped.size(), 4);
    EXPECT_FALSE (wiped.contains (slot));
    EXPECT_EQ (registry.getSlotForUuid ("uuid-bass"), slot);
    EXPECT_EQ (registry.getData()->header.count.load(), 1);
}

// A real process dies here, in contrast to claimGhost(), which only resets a heartbeat. It is a
// plain TEST, so the child is forked before this test builds a processor.
TEST (RightPanelRecovery, AKilledReceiverProcessLosesItsSlotWhenThePanelIsBuilt)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The child writes "ready" only after registering, so once the parent sees the file the slot
    // is claimed. It then touches the slot every 50 ms, at most 600 times, so it ends by itself
    // after about 30 s if nobody kills it.
    ForkedProcess child (
        [home]
        {
            SharedReceiverRegistry registry;
            const auto slot = registry.registerReceiver ("Doomed", "uuid-doomed", false);
            home.getChildFile ("ready").replaceWithText (juce::String (slot));
            for (int i = 0; i < 600; ++i)
            {
                registry.touchReceiverSlot (slot, "uuid-doomed");
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
            return 0;
        });

    ASSERT_TRUE (pollUntil ([home] { return home.getChildFile ("ready").existsAsFile(); }));
    SharedReceiverRegistry observer;
    ASSERT_GE (observer.getSlotForUuid ("uuid-doomed"), 0);

    // SIGKILL cannot be caught, so no destructor runs in the child and its slot stays claimed.
    // Waiting for the exit makes sure the process is gone before the panel is built and judges the
    // slot.
    child.kill (SIGKILL);
    child.waitForExit();
    EXPECT_GE (observer.getSlotForUuid ("uuid-doomed"), 0) << "still claimed by a ghost";

    OrvantisAudioProcessor processor;
    RightPanel panel (processor.getGenerationManager(), processor);
    EXPECT_EQ (observer.getSlotForUuid ("uuid-doomed"), -1);
    EXPECT_FALSE (panel.getReceiverToggle().isAvailable());
}

// Removals only mark the table for a rebuild, so 200 of them cost one. The first flush settles the
// rebuild left by adding the clips; without it the pending flag after the deletion would prove
// nothing. The second press comes within the undo window and therefore restores the rows.
TEST_F (PanelFixture, DeletingTwoHundredGenerationsAndTheUndoRebuildTheTableOnce)
{
    juce::Array<Generation> batch;
    for (int i = 0; i < 200; ++i)
        batch.add (clip ("g" + juce::String (i)));
    manager().addGenerations (batch);
    auto& table = panel().generationsTable;
    table.flushPendingRebuild();
    ASSERT_EQ (table.getNumRows(), 200);

    panel().deleteAllPressed();
    EXPECT_TRUE (table.isRebuildPending()) << "the 200 removals wait for one rebuild";
    table.flushPendingRebuild();
    EXPECT_EQ (table.getNumRows(), 0);

    panel().deleteAllPressed();
    table.flushPendingRebuild();
    EXPECT_EQ (table.getNumRows(), 200);
}

//==============================================================================
namespace
{
// Writes four notes, 60 to 63, one per quarter note at 480 ticks, each 400 ticks long, so the last
// ends at 3 * 480 + 400 = 1840. The parent folders are created first because the stream cannot
// open a file in a missing folder. A failing ASSERT leaves only this helper, not the calling test.
void writeTestPattern (const juce::File& file)
{
    juce::MidiMessageSequence notes;
    for (int i = 0; i < 4; ++i)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * 480.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 480.0 + 400.0);
    }
    notes.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    midi.writeTo (out, 1);
}
} // namespace

// Menu ids start at 1 while the log prints an index from 0, so id 8 appears there as 7. The run
// finishes through the message loop: the button is disabled when runTestMidiPattern() returns and
// enabled again once the results have joined the table.
TEST_F (PanelFixture, ATestPatternRunsThroughTheAlgorithmAndItsResultsJoinTheTable)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("devtests");
    setSetting ({}, TestPatternFiles::settingKey, folder.getFullPathName());
    setSetting ({}, "showTestControls", true);
    writeTestPattern (folder.getChildFile ("Assets/MIDI/drums2.mid"));

    EXPECT_EQ (TestPatternFiles::fileNameForId (8), "drums2.mid");
    EXPECT_TRUE (TestPatternFiles::fileForId (8).existsAsFile());
    EXPECT_FALSE (TestPatternFiles::fileForId (1).existsAsFile()) << "its menu item stays disabled";

    panel().runTestMidiPattern (8);
    EXPECT_FALSE (panel().getTestButton().isEnabled()) << "disabled while the run is under way";
    EXPECT_TRUE (runMessageLoopUntil ([this] { return manager().getNumGenerations() > 0; }));
    EXPECT_TRUE (panel().getTestButton().isEnabled());
    flushLog();
    EXPECT_TRUE (logContains ("RightPanel: Loaded test MIDI: drums2.mid, events="));
    EXPECT_TRUE (logContains ("RightPanel: Running test pattern index 7 (drums2.mid) through shrinkexpand"));
}

// The folder and a pattern file are in place, so the only thing the run lacks is the
// showTestControls setting. Pending messages are worked off before counting, as a run that had
// started would deliver its results later.
TEST_F (PanelFixture, WithoutTestControlsNoTestPatternRuns)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("devtests");
    setSetting ({}, TestPatternFiles::settingKey, folder.getFullPathName());
    writeTestPattern (folder.getChildFile ("Assets/MIDI/melody1.mid"));

    panel().runTestMidiPattern (1);
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (manager().getNumGenerations(), 0);
    EXPECT_FALSE (panel().getTestButton().isVisible());
}

// A relative path is refused rather than resolved against the working directory. File names depend
// on the id alone, so id 12 still has one without a folder, and id 0 lies below the first id.
TEST (TestPatternFiles, ARelativeOrMissingFolderGivesNoFiles)
{
    setSetting ({}, TestPatternFiles::settingKey, "relative/folder");
    EXPECT_EQ (TestPatternFiles::assetsFolder(), juce::File());
    EXPECT_EQ (TestPatternFiles::fileForId (3), juce::File());
    EXPECT_EQ (TestPatternFiles::fileNameForId (0), "");
    EXPECT_EQ (TestPatternFiles::fileNameForId (12), "bass3.mid");
}

// Live Mode takes the selection out of play: the table goes back to "nothing playing" on the click
// itself, without a timer tick. Clicking again enables Play Selected and restores its usual
// tooltip.
TEST_F (PanelFixture, LiveModeOnStopsShowingTheSelectionAsPlayingAndDisablesPlaySelected)
{
    manager().addGeneration (clip ("one", false, true));
    panel().playOrStopSelected();
    ASSERT_EQ (panel().generationsTable.getPlayback().getPlayingRow(), GenerationsTable::selectionPlaying);

    auto& live = panel().getLiveModeToggle();
    live.mouseDown (mouseAt (live, { 5, 5 }));
    EXPECT_TRUE (live.getOn());
    EXPECT_EQ (panel().generationsTable.getPlayback().getPlayingRow(), GenerationsTable::nothingPlaying);
    EXPECT_FALSE (panel().getPlaySelectedButton().isEnabled());
    EXPECT_TRUE ((bool) savedSetting ({}, "liveModeEnabled"));

    live.mouseDown (mouseAt (live, { 5, 5 }));
    EXPECT_TRUE (panel().getPlaySelectedButton().isEnabled());
    EXPECT_EQ (panel().getPlaySelectedButton().getTooltip(), "Play all checked generations in parallel");
}

TEST_F (PanelFixture, WithDawSyncOnTheSelectionWaitsForTheBarLineYetShowsAsPlaying)
{
    // Overrides the false saved by the fixture, which works because the panel does not exist yet.
    setSetting ({}, "syncToDAWEnabled", true);
    manager().addGeneration (clip ("one", false, true));
    BlockDriver driver (processor, 44100.0, 512);
    driver.playHead().setPlaying (true);
    // The host stands half a quarter note past the bar line at 0. Four blocks are 2048 samples,
    // about 46 ms, too short to reach the next bar line, while the table must already show the
    // selection as playing.
    driver.playHead().setPpqPosition (0.5);

    panel().playOrStopSelected();
    EXPECT_EQ (panel().generationsTable.getPlayback().getPlayingRow(), GenerationsTable::selectionPlaying);
    const auto early = driver.run (4);
    EXPECT_TRUE (filterEvents (early, [] (const juce::MidiMessage& m) { return m.isNoteOn(); }).empty())
        << "nothing sounds before the bar line";
}

// The loops run without pausing, so the three seconds are counted in timer ticks, not by the
// clock. After 14 ticks nothing may have happened; after 34 the recovery must have run exactly
// once, not again on each further tick. The receiver is there while the panel is built, since only
// one seen before can be missed.
TEST_F (PanelFixture, TheAutomaticRecoveryRunsOnceAfterThreeSecondsWithoutTheReceiversSeenBefore)
{
    SharedReceiverRegistry receiver;
    const auto slot = receiver.registerReceiver ("Bass", "uuid-bass", false);
    auto& p = panel();
    receiver.unregisterReceiver (slot, "uuid-bass");

    for (int i = 0; i < 14; ++i)
        p.timerCallback();
    flushLog();
    EXPECT_FALSE (logContains ("Receiver recovery requested: auto-empty-registry"));

    for (int i = 0; i < 20; ++i)
        p.timerCallback();
    flushLog();
    int runs = 0;
    for (const auto& line : logMessages())
        runs += line.contains ("Receiver recovery requested: auto-empty-registry") ? 1 : 0;
    EXPECT_EQ (runs, 1);
}

// The note-off at sample 22050 is 0.5 s, one quarter note at 120 BPM. In the name, each dot and
// slash of "../../" and both brackets turn into underscores, six in front and one on either side
// of the 1, so the file cannot leave the drag folder.
TEST (GenerationMidiExportRow, ARowDragWritesItsLoopIntoAFreshDragFolder)
{
    juce::MidiBuffer loop;
    loop.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 0);
    loop.addEvent (juce::MidiMessage::noteOff (1, 64), 22050);
    const auto file = GenerationMidiExport::writeSingleDragFile (loop, 44100.0, 120.0, "../../x(1).mid");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "______x_1_.mid");
    EXPECT_TRUE (file.isAChildOf (GenerationMidiExport::getDragRoot()));
}

// Nothing was removed, so there is no transaction to take back, and the caption must not change to
// "Undo?".
TEST_F (PanelFixture, DeleteAllWithOnlyFavouritesKeptDeletesNothingAndOffersNoUndo)
{
    manager().addGeneration (clip ("fav", true));
    panel().confirmDeleteFavouritesForTesting = [] { return false; };
    panel().deleteAllPressed();
    EXPECT_EQ (manager().getNumGenerations(), 1);
    EXPECT_EQ (panel().getDeleteAllButton().getButtonText(), "Delete\nAll");
}

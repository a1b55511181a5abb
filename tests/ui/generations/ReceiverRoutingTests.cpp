/*
 * Plays a ticked generation into a receiver running in a second process and checks that the notes
 * arrive there. The two processes meet through files in a shared folder: the child reports its
 * slot, uuid and played blocks, and the parent creates a stop file to end it. In between, the
 * parent builds a processor and a panel, routes a generation to the child's uuid and drives audio
 * blocks. The order is strict, since the child has to be forked and registered before the
 * processor exists.
 */
#include "ui/UiTestSupport.h"
#include "helpers/BlockDriver.h"
#include "helpers/ForkedProcess.h"
#include "helpers/TestHome.h"
#include "receiver/plugin/ReceiverPeer.h"

#include "core/processor/PluginProcessor.h"
#include "ui/generations/RightPanel.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvantis::test;

namespace
{
// Both processes use this folder, so it is created on each call and either may come first.
juce::File peers()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("peers");
    folder.createDirectory();
    return folder;
}

bool playedNoteOn (int index)
{
    // Searches the child's log for bytes 90 3c, a note-on on MIDI channel 1 for note 60. Matching
    // the start of the text leaves the velocity open.
    for (const auto& block : readPlayedBlocks (peers(), index))
        for (const auto& message : block.messages)
            if (message.startsWith ("90 3c"))
                return true;
    return false;
}

/** Runs the processor block by block in real time, so the receiver drains its ring. */
void runRealTime (BlockDriver& driver, int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        driver.processBlock();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace

TEST (ReceiverRouting, ASelectionRoutedToAReceiverProcessPlaysThereAndAHardResetLeavesItsSlot)
{
    // Forked first: the child must not inherit the processor's threads.
    ForkedProcess peer ([] { return runReceiverPeer (peers(), 0); });
    const auto slotFile = peers().getChildFile ("slot-0");
    // The files may appear one after the other, so the test waits for both and for a slot of 0 or
    // more before it reads either.
    ASSERT_TRUE (pollUntil ([&] { return slotFile.existsAsFile() && slotFile.loadFileAsString().getIntValue() >= 0
                                          && peers().getChildFile ("uuid-0").existsAsFile(); }));
    const auto uuid = peers().getChildFile ("uuid-0").loadFileAsString().trim();
    const auto slot = slotFile.loadFileAsString().getIntValue();

    // Settings are written before the processor and panel are built, so the switch is already on
    // when the panel is first looked at.
    setSetting ({}, "syncToDAWEnabled", false);
    setSetting ({}, "receiverModeEnabled", true);
    OrvantisAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    BlockDriver driver (processor, 44100.0, 512);

    RightPanel panel (processor.getGenerationManager(), processor);
    panel.setSize (900, 600);
    EXPECT_TRUE (panel.getReceiverToggle().getOn());
    EXPECT_TRUE (panel.generationsTable.isReceiverMode());

    // The generation needs a tick to be part of the selection and the child's uuid as its target.
    // The 1 s loop is longer than the 40 blocks below, which cover 40 x 512 / 44100, about 0.46 s.
    auto routed = makeTestGeneration ("routed");
    routed.isSelectedForPlay = true;
    routed.loopEndTime = 1.0;
    routed.targetReceiverUuid = uuid;
    processor.getGenerationManager().addGeneration (routed);

    panel.playOrStopSelected();
    // A selection has no single row, so the marker holds a special value instead of an index.
    EXPECT_EQ (panel.generationsTable.getPlayback().getPlayingRow(), GenerationsTable::selectionPlaying);
    runRealTime (driver, 40);
    // The child logs in its own time, so its output is polled for instead of being read once.
    EXPECT_TRUE (pollUntil ([] { return playedNoteOn (0); })) << "the receiver played the routed selection";

    panel.stopAll();
    runRealTime (driver, 4);
    EXPECT_FALSE (processor.getGenerationEngine().isPlaying.load());

    // The double click asks for the hard reset. The child is still running, so its uuid must keep
    // the same slot.
    panel.getReceiverToggle().mouseDoubleClick (mouseAt (panel.getReceiverToggle(), { 5, 5 }));
    EXPECT_EQ (panel.getRegistry().getSlotForUuid (uuid), slot) << "a live receiver is never wiped";

    // The stop file ends the child. Exit code 0 shows that it finished normally and did not crash
    // along the way.
    peers().getChildFile ("stop").create();
    EXPECT_EQ (peer.waitForExit(), 0);
}

/*
 * Runs receivers in forked processes against a registry opened by the test process, so that
 * claims, MIDI, renames and cleanup cross a real process boundary. The two sides meet in the
 * shared slots, while small files in a common directory carry what the test must know or command:
 * a peer's slot and uuid, the blocks it played, a new name, the signal to stop. Peers work at
 * their own pace, so effects that depend on them are polled for. A test starts its peers, waits
 * until they have reported, acts, and ends with stopPeers().
 */
#include "../plugin/ReceiverPeer.h"
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace orvantis::test;

namespace
{
juce::File peers() { return home().getChildFile ("peers"); }

// Gives -2 while the peer has not reported yet, which keeps that apart from -1, the report of a
// peer that found no free slot.
int slotOf (int index)
{
    const auto file = peers().getChildFile ("slot-" + juce::String (index));
    return file.existsAsFile() ? file.loadFileAsString().getIntValue() : -2;
}

juce::String uuidOf (int index)
{
    return peers().getChildFile ("uuid-" + juce::String (index)).loadFileAsString();
}

// The directory is created before the fork, so it exists by the time the child writes its first
// file.
std::unique_ptr<ForkedProcess> startPeer (int index)
{
    peers().createDirectory();
    return std::make_unique<ForkedProcess> ([index] { return runReceiverPeer (peers(), index); });
}

// Waits for both files, since tests use the uuid as soon as this returns. A reported -1 also
// counts as ready; otherwise the sixth peer of the first test would never be.
bool waitForPeer (int index)
{
    return pollUntil ([index] { return slotOf (index) != -2 && uuidOf (index).isNotEmpty(); });
}

// One stop file serves all peers. Every peer still running must then end by itself with code 0;
// one that a test killed could not, so it is skipped.
void stopPeers (std::vector<std::unique_ptr<ForkedProcess>>& processes)
{
    peers().getChildFile ("stop").create();
    // Those a test ended itself are reaped already.
    for (auto& p : processes)
    {
        if (! p->hasExited())
        {
            EXPECT_EQ (p->waitForExit(), 0);
        }
    }
}

// Writes a message as lower-case hex bytes with blanks between, the form in which played blocks
// are read back. Note-on for channel 2, note 60, velocity 101 becomes "91 3c 65".
juce::StringArray hexOf (const juce::MidiBuffer& midi)
{
    juce::StringArray messages;
    for (const auto m : midi)
        messages.add (juce::String::toHexString (m.data, m.numBytes, 1));
    return messages;
}
} // namespace

TEST (CrossProcessRegistry, FiveReceiverProcessesClaimFiveSlotsAndASixthGetsNone)
{
    std::vector<std::unique_ptr<ForkedProcess>> processes;
    for (int i = 0; i < 6; ++i)
        processes.push_back (startPeer (i));

    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE (waitForPeer (i)) << i;

    // Which peer gets which slot depends on how the processes are scheduled, so the slots are
    // compared sorted. The -1 belongs to the peer that found the table full.
    juce::Array<int> slots;
    for (int i = 0; i < 6; ++i)
        slots.addUsingDefaultSort (slotOf (i));
    EXPECT_EQ (slots, juce::Array<int> ({ -1, 0, 1, 2, 3, 4 }));

    SharedReceiverRegistry main;
    EXPECT_EQ (main.getReceivers().size(), 5);
    EXPECT_EQ (main.getActiveSlotCount(), 5);

    // The one left out takes the slot of the first that goes.
    int waiting = 0;
    while (slotOf (waiting) != -1)
        ++waiting;
    // Picks some peer that does hold a slot: number 0, or number 1 if 0 is the one waiting.
    const auto leaving = waiting == 0 ? 1 : 0;
    const auto freed = slotOf (leaving);

    processes[(size_t) leaving]->kill (SIGTERM);
    // The child must be reaped before the sweep. Until then its process id still exists in the
    // system, and it could pass for alive.
    processes[(size_t) leaving]->waitForExit();
    main.cleanupDeadReceivers();
    // Nothing tells the waiting peer about the free slot; it has to claim it through its own
    // retries, hence the poll.
    EXPECT_TRUE (pollUntil ([&] { return slotOf (waiting) == freed; }));
    EXPECT_EQ (main.getSlotForUuid (uuidOf (waiting)), freed);

    stopPeers (processes);
}

// One way a dead receiver can look to the sweep. afterDeath runs between the process's end and the
// cleanup and may change the shared table or the pid file.
struct KilledReceiverCase
{
    const char* label;
    void (*afterDeath) (RegistryData&, int slot);
    const char* reason; ///< "pid" stands for pid-dead-or-invalid(<the peer's id>)
};

void PrintTo (const KilledReceiverCase& c, std::ostream* out) { *out << c.label; }

class KilledReceiver : public ::testing::TestWithParam<KilledReceiverCase> {};

TEST_P (KilledReceiver, IsFreedByTheMainSidesCleanup)
{
    std::vector<std::unique_ptr<ForkedProcess>> processes;
    // The second peer stays alive, to show that the sweep frees the ghost without touching its
    // neighbour.
    processes.push_back (startPeer (0));
    processes.push_back (startPeer (1));
    ASSERT_TRUE (waitForPeer (0) && waitForPeer (1));

    const auto slot = slotOf (0);
    const auto peerId = processes[0]->getProcessId();
    processes[0]->kill (SIGKILL);
    processes[0]->waitForExit(); // reaped, as the host's parent would

    SharedReceiverRegistry main;
    ASSERT_EQ (main.getSlotForUuid (uuidOf (0)), slot); // a ghost: still claimed
    GetParam().afterDeath (*main.getData(), slot);

    main.cleanupDeadReceivers();

    const juce::String reason = juce::String (GetParam().reason) == "pid" ? "pid-dead-or-invalid(" + juce::String (peerId) + ")"
                                                                          : juce::String (GetParam().reason);
    EXPECT_EQ (main.getSlotForUuid (uuidOf (0)), -1);
    EXPECT_EQ (main.getSlotForUuid (uuidOf (1)), slotOf (1)); // the live one stays
    EXPECT_TRUE (logContains ("[SharedRegistry] CLEANUP removed ghost slot=" + juce::String (slot) + ", reason=" + reason)) << reason;
    EXPECT_FALSE (SharedReceiverRegistry::getPidFilePath ((unsigned int) slot).exists());

    stopPeers (processes);
}

// The process is dead in all three rows, yet the reason differs: a missing pid file or a stale
// heartbeat is reported in place of the dead id. The text "heartbeat-stale(6" stops after one
// digit because the age has grown a little by the time of the sweep; it matches 60000ms to
// 69999ms.
INSTANTIATE_TEST_SUITE_P (
    Signs, KilledReceiver,
    ::testing::Values (KilledReceiverCase { "ProcessGone", [] (RegistryData&, int) {}, "pid" },
                       KilledReceiverCase { "PidFileMissing",
                                            [] (RegistryData&, int slot) { SharedReceiverRegistry::getPidFilePath ((unsigned int) slot).deleteFile(); },
                                            "pid-file-missing" },
                       KilledReceiverCase { "HeartbeatStale",
                                            [] (RegistryData& data, int slot) { data.slots[slot].heartbeatMs = juce::Time::currentTimeMillis() - 60000; },
                                            "heartbeat-stale(6" }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (CrossProcessRegistry, MidiWrittenInOneBlockIsPlayedInOneBlockWithTheSameBytesAndOffsets)
{
    std::vector<std::unique_ptr<ForkedProcess>> processes;
    processes.push_back (startPeer (0));
    ASSERT_TRUE (waitForPeer (0));

    SharedReceiverRegistry main;
    const auto slot = main.getSlotForUuid (uuidOf (0));
    ASSERT_GE (slot, 0);

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 101), 0);
    block.addEvent (juce::MidiMessage::controllerEvent (2, 74, 33), 17);
    block.addEvent (juce::MidiMessage::noteOff (2, 60, (juce::uint8) 12), 300);
    block.addEvent (juce::MidiMessage::channelPressureChange (2, 90), 511);
    main.sendMidi (slot, block, 7);

    // Once anything has been played, there must be exactly one block holding all four messages; a
    // write split over two blocks would fail here.
    ASSERT_TRUE (pollUntil ([] { return ! readPlayedBlocks (peers(), 0).isEmpty(); }));
    const auto played = readPlayedBlocks (peers(), 0);
    ASSERT_EQ (played.size(), 1);
    EXPECT_EQ (played[0].positions, juce::Array<int> ({ 0, 17, 300, 511 }));
    EXPECT_EQ (played[0].messages, hexOf (block));
    // The 7 handed to sendMidi() comes back as the read sequence. It is polled because the peer
    // may store it after the played block is already visible.
    EXPECT_TRUE (pollUntil ([&] { return main.getData()->slots[slot].readSequence.load() == 7; }));

    stopPeers (processes);
}

TEST (CrossProcessRegistry, AllNotesOffReachesTheReceiver)
{
    std::vector<std::unique_ptr<ForkedProcess>> processes;
    processes.push_back (startPeer (0));
    ASSERT_TRUE (waitForPeer (0));

    SharedReceiverRegistry main;
    const auto slot = main.getSlotForUuid (uuidOf (0));
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    notes.addEvent (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100), 1);
    main.sendMidi (slot, notes, 1);
    // Both notes must have been played before the request, or the receiver would have no held
    // notes to end.
    ASSERT_TRUE (pollUntil ([] { return readPlayedBlocks (peers(), 0).size() == 1; }));

    main.requestAllNotesOff (slot);
    ASSERT_TRUE (pollUntil ([] { return readPlayedBlocks (peers(), 0).size() == 2; }));

    const auto silence = readPlayedBlocks (peers(), 0)[1];
    // Two note-offs for the held notes come first, then three controller messages for each of the
    // 16 channels. Channel 1 takes indexes 2 to 4, from all-notes-off (7b) to the sustain pedal
    // (40); channel 16 takes 47 to 49, so index 49 is the last message.
    ASSERT_EQ (silence.messages.size(), 2 + 48);
    EXPECT_EQ (silence.messages[0], "80 3c 00");
    EXPECT_EQ (silence.messages[1], "8f 48 00");
    EXPECT_EQ (silence.messages[2], "b0 7b 00");
    EXPECT_EQ (silence.messages[4], "b0 40 00");
    EXPECT_EQ (silence.messages.getReference (49), "bf 40 00");
    // Read without polling: the receiver must have cleared the request by the time its block can
    // be seen.
    EXPECT_EQ (main.getData()->slots[slot].allNotesOffRequested.load(), 0);

    stopPeers (processes);
}

TEST (CrossProcessRegistry, ARenameReachesTheMainSidesList)
{
    std::vector<std::unique_ptr<ForkedProcess>> processes;
    processes.push_back (startPeer (0));
    ASSERT_TRUE (waitForPeer (0));

    SharedReceiverRegistry main;
    // Read before the rename is asked for, so that a higher value afterwards shows the list's
    // readers a change.
    const auto version = main.getData()->header.version.load();
    peers().getChildFile ("rename-0").replaceWithText ("Bass");

    EXPECT_TRUE (pollUntil ([&] {
        const auto receivers = main.getReceivers();
        return receivers.size() == 1 && receivers[0].name == "Bass" && receivers[0].uuid == uuidOf (0);
    }));
    EXPECT_GT (main.getData()->header.version.load(), version);

    stopPeers (processes);
}

TEST (CrossProcessRegistry, AReceiverWhoseSlotWasFreedWhileItStalledComesBackUnderItsUuid)
{
    std::vector<std::unique_ptr<ForkedProcess>> processes;
    processes.push_back (startPeer (0));
    ASSERT_TRUE (waitForPeer (0));

    SharedReceiverRegistry main;
    // A stopped process cannot write a new heartbeat between the next two steps. If it ran on, it
    // could replace the 0 and survive the sweep.
    processes[0]->kill (SIGSTOP);
    main.getData()->slots[slotOf (0)].heartbeatMs = 0;
    main.cleanupDeadReceivers();
    ASSERT_EQ (main.getSlotForUuid (uuidOf (0)), -1);
    processes[0]->kill (SIGCONT);

    // Any slot number will do, since the receiver claims anew and what identifies it is the uuid.
    EXPECT_TRUE (pollUntil ([&] { return main.getSlotForUuid (uuidOf (0)) >= 0; }));
    stopPeers (processes);
}

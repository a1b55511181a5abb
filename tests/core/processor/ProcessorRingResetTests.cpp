/*
 * Checks that a ring reset requested on the message thread is carried out by the processor's next
 * audio block, and what the receiver then hears. BlockDriver runs the processor's side, while
 * ReceiverSide claims a slot and reads it with the receiver's own reader. The two sides meet in
 * the atomics of the slot record: positions, sequences, epoch and silence request. A reset shows
 * as an epoch two higher, and a request for slot -1 also asks for silence and counts one registry
 * change. A test has to claim its slot before it starts notes there.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "receiver/plugin/ReceiverRingReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvantis::test;

namespace
{
/** A receiver's audio-thread side, in this process: its own registry object, a claimed slot
    and the receiver's ring reader, run once per block. */
class ReceiverSide
{
public:
    // Registration happens in the body, after the registry and the UUID have been constructed. A
    // negative result means no slot, and the tests assert against it before they use record().
    ReceiverSide() : uuid (juce::Uuid().toString()) { slot = registry.registerReceiver ("Ring Reset", uuid, false); }
    ~ReceiverSide()
    {
        if (slot >= 0)
            registry.unregisterReceiver (slot, uuid);
    }

    // Indexes with slot unchecked, so slot must not be negative. The reference points at the live
    // record, so each load through it sees what the processor stored last.
    ReceiverSlot& record() const { return registry.getData()->slots[slot]; }
    std::int32_t changeCount() const { return registry.getData()->header.version.load(); }

    /** One receiver block; true when it answered a silence request. */
    bool renderBlock()
    {
        juce::MidiBuffer midi;
        const auto outcome = reader.renderBlock (record(), midi, 512);
        // Messages pile up over the blocks until a test clears the list, so counts cover the time
        // since the last clear.
        for (const auto metadata : midi)
            received.push_back (metadata.getMessage());
        return outcome.silenced;
    }

    int noteOnsOf (int pitch) const
    {
        int count = 0;
        for (const auto& message : received)
            count += message.isNoteOn() && message.getNoteNumber() == pitch ? 1 : 0;
        return count;
    }

    SharedReceiverRegistry registry;
    juce::String uuid;
    int slot = -1;
    ReceiverRingReader reader;
    std::vector<juce::MidiMessage> received;
};

/** The processor's block and then the receiver's, `count` times, as the two hosts' audio threads
    take turns. */
void playBlocks (BlockDriver& driver, ReceiverSide& receiver, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The processor goes first, so what it writes in a round can be read in that same round.
        driver.processBlock();
        receiver.renderBlock();
    }
}

// Arms one note and requests its start for the next block, without the host transport. Nothing
// reaches the ring until the caller runs a block.
void startNow (OrvantisAudioProcessor& processor, int pitch, int slot)
{
    processor.armGenerationForSync (noteAt (pitch, 0), 120.0, 1.0, "gen-" + juce::String (pitch), slot);
    processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
}

struct RingFields
{
    juce::uint32 writePos, readPos;
    juce::uint64 writeSequence;
    std::uint8_t epoch;

    // The fields are loaded one after the other, not as one unit, so a copy is only consistent
    // while no audio block is running.
    static RingFields of (const ReceiverSlot& s)
    {
        return { s.writePos.load(), s.readPos.load(), s.writeSequence.load(), s.ringEpoch.load() };
    }

    bool operator== (const RingFields& o) const
    {
        return writePos == o.writePos && readPos == o.readPos && writeSequence == o.writeSequence && epoch == o.epoch;
    }
};
} // namespace

TEST (ProcessorRingReset, StopAllResetsEveryClaimedRingInTheNextBlockAndCountsTheChange)
{
    ReceiverSide receiver;
    ASSERT_GE (receiver.slot, 0);
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);

    startNow (processor, 60, receiver.slot);
    playBlocks (driver, receiver, 8);
    ASSERT_GT (receiver.noteOnsOf (60), 0);

    processor.stopPlayback();
    // Copied after stopPlayback, so only the reset request lies between this copy and the
    // comparison below.
    const auto before = RingFields::of (receiver.record());
    const auto countBefore = receiver.changeCount();
    processor.requestReceiverRingReset (-1);

    EXPECT_TRUE (RingFields::of (receiver.record()) == before) << "the message thread wrote ring state";
    EXPECT_EQ (receiver.changeCount(), countBefore);

    // Only the processor's block runs here. A receiver block would answer the silence request and
    // could move the read position before they are checked.
    driver.processBlock();

    const auto& record = receiver.record();
    EXPECT_EQ (record.allNotesOffRequested.load(), 1);
    EXPECT_EQ (record.readPos.load(), 0u);
    EXPECT_EQ (record.readSequence.load(), 0u);
    // The cast wraps the sum as the 8-bit field does: from epoch 254 a reset leads to 0, where a
    // plain int sum would expect 256.
    EXPECT_EQ (record.ringEpoch.load(), (std::uint8_t) (before.epoch + 2));
    EXPECT_EQ (receiver.changeCount(), countBefore + 1);
    EXPECT_TRUE (receiver.renderBlock()) << "the receiver answers the silence request";
}

TEST (ProcessorRingReset, ADirectStartReachesAReceiverWhoseStaleReadPositionCrossedTheReset)
{
    ReceiverSide receiver;
    ASSERT_GE (receiver.slot, 0);
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);

    startNow (processor, 60, receiver.slot);
    playBlocks (driver, receiver, 200);
    const auto staleReadPos = receiver.record().readPos.load();
    // The old position has to lie well past what the ring holds soon after a reset, or putting it
    // back would not look stale.
    ASSERT_GT (staleReadPos, 20u);
    receiver.received.clear();

    startNow (processor, 72, receiver.slot);
    driver.processBlock();
    // A direct start resets the ring but does not ask for silence.
    EXPECT_EQ (receiver.record().allNotesOffRequested.load(), 0);

    // The receiver's store from a pass that began before the reset lands after it.
    receiver.record().readPos = staleReadPos;
    playBlocks (driver, receiver, 4);

    // Exactly one: the stale position must neither hide the new note nor make it play twice. Four
    // blocks of 512 samples are 2048 samples, far short of the loop's one second, so no repeat is
    // due.
    EXPECT_EQ (receiver.noteOnsOf (72), 1);
    EXPECT_EQ (receiver.noteOnsOf (60), 0);
}

TEST (ProcessorRingReset, ASingleSlotIsResetWithoutSilenceOrACountedChange)
{
    ReceiverSide receiver;
    ASSERT_GE (receiver.slot, 0);
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);

    startNow (processor, 60, receiver.slot);
    // The receiver does not read in this test, so what these blocks write stays unread in the ring
    // until the reset.
    for (int i = 0; i < 4; ++i)
        driver.processBlock();
    processor.stopPlayback();
    // Cleared by hand after the stop, so a 1 found below could only come from the reset.
    receiver.record().allNotesOffRequested = 0;
    const auto countBefore = receiver.changeCount();
    const auto epochBefore = receiver.record().ringEpoch.load();

    processor.requestReceiverRingReset (receiver.slot);
    driver.processBlock();

    EXPECT_EQ (receiver.record().ringEpoch.load(), (std::uint8_t) (epochBefore + 2));
    EXPECT_EQ (receiver.record().allNotesOffRequested.load(), 0);
    EXPECT_EQ (receiver.changeCount(), countBefore);
}

TEST (ProcessorRingReset, ARingThatAnotherInstanceWritesIsLeftToIt)
{
    ReceiverSide receiver;
    ASSERT_GE (receiver.slot, 0);
    OrvantisAudioProcessor writer, other;
    BlockDriver writerDriver (writer), otherDriver (other);

    startNow (writer, 60, receiver.slot);
    // These blocks let the writer put messages into the ring, so there is something a foreign
    // reset could destroy.
    for (int i = 0; i < 4; ++i)
        writerDriver.processBlock();
    const auto epochBefore = receiver.record().ringEpoch.load();
    const auto countBefore = receiver.changeCount();

    // Both forms are tried, the sweep over the claimed slots and the slot by name; neither may
    // touch a ring with another writer.
    other.requestReceiverRingReset (-1);
    other.requestReceiverRingReset (receiver.slot);
    otherDriver.processBlock();

    EXPECT_EQ (receiver.record().ringEpoch.load(), epochBefore);
    EXPECT_NE (receiver.record().writePos.load(), 0u);
    EXPECT_EQ (receiver.changeCount(), countBefore + 1) << "Stop All still counts its change";
}

// The processor's blocks, the receiver's blocks and the message thread's resets and direct
// starts all run at once: each ring field has one writer at a time, and once the resets stop a
// direct start still reaches the receiver.
TEST (ProcessorRingReset, ResetsWhileBothAudioThreadsRunLeaveTheRingUsable)
{
    ReceiverSide receiver;
    ASSERT_GE (receiver.slot, 0);
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    driver.playHead().setPlaying (true);

    std::atomic<bool> running { true };
    std::atomic<int> receiverPasses { 0 };
    // While this thread runs, it alone calls the driver's processBlock; the test thread does so
    // again only after the join.
    std::thread hostAudio ([&] { while (running) driver.processBlock(); });
    std::thread receiverAudio ([&]
    {
        // A reader of its own, and a local buffer, so that the members of ReceiverSide are not
        // shared between threads.
        ReceiverRingReader reader;
        while (running)
        {
            juce::MidiBuffer midi;
            reader.renderBlock (receiver.record(), midi, 512);
            ++receiverPasses;
        }
    });

    // Each third round starts a note, with pitches 48, 51 and so on up to 69. Even rounds reset
    // the one slot and odd rounds reset them all, so both kinds of request overlap with direct
    // starts.
    for (int i = 0; i < 300; ++i)
    {
        if (i % 3 == 0)
            startNow (processor, 48 + i % 24, receiver.slot);
        processor.requestReceiverRingReset (i % 2 == 0 ? receiver.slot : -1);
        std::this_thread::yield();
    }

    // The 300 rounds may finish before the receiver thread has done much, so this makes sure that
    // it has really run alongside.
    while (receiverPasses.load() < 50)
        std::this_thread::yield();

    running = false;
    hostAudio.join();
    receiverAudio.join();

    // Settled: the reader of the test takes over from the receiver thread's position, and the
    // host stops so the last start plays from the loop's beginning.
    driver.playHead().setPlaying (false);
    processor.stopPlayback();
    // One pass brings the reader of the test up to the ring's present state, and whatever it
    // picked up is then thrown away.
    receiver.renderBlock();
    receiver.received.clear();
    // Pitch 90 is not among the pitches used in the rounds above, so a match can only be this
    // start.
    startNow (processor, 90, receiver.slot);
    playBlocks (driver, receiver, 4);
    EXPECT_EQ (receiver.noteOnsOf (90), 1);
}

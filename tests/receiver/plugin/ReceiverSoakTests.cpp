/*
 * Runs five receiver processes against one writer for 30 seconds and checks that each played the
 * full stream. The writer sends the same timed blocks to the five slots, and each receiver
 * collects what it plays in memory and saves it once the stop file appears. Nothing is sent along
 * to compare with: both sides rely on pairMessage, so the test rebuilds the expected event from
 * its running number alone. The receivers must have exited before their files are read.
 */
#include "helpers/ForkedProcess.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "receiver/plugin/ReceiverProcessor.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace orvantis::test;

namespace
{
constexpr int receiverCount = 5;
constexpr int soakSeconds = 30;
constexpr int writerBlockMs = 10;
// Has to be even, since the writer fills a block with whole note-on/note-off pairs.
constexpr int eventsPerBlock = 20;   // 2000 events per second to every receiver
// The last event of a block lies at 19 * 22 = 418, inside the receiver's 512 samples, so a
// position is not moved merely for being too large.
constexpr int samplesBetweenEvents = 22;
constexpr int receiverBlockSamples = 512;

juce::File soakFolder() { return home().getChildFile ("soak"); }

/** The k-th note-on/note-off pair every receiver gets. */
std::array<juce::uint8, 3> pairMessage (int k, bool on)
{
    const auto note = (juce::uint8) (k % 128);
    // The velocity runs from 1 to 127 and skips 0, which would make the note-on a note-off. For k
    // = 130 the pair is 90 02 02 and 80 02 00; it repeats after 128 * 127 = 16256 pairs, so a lost
    // event soon shows as a mismatch.
    return on ? std::array<juce::uint8, 3> { 0x90, note, (juce::uint8) (1 + (k / 128) % 127) }
              : std::array<juce::uint8, 3> { 0x80, note, 0 };
}

/** A receiver process: plays blocks every few milliseconds and keeps what it played in memory,
    written out as (position, three bytes) records when the writer says stop. */
int runSoakReceiver (int index)
{
    OrvantisReceiverProcessor receiver ("Orvantis Receiver");
    // The number in the name tells the writer which slot belongs to which receiver, and so to
    // which file.
    receiver.setDisplayName ("Soak " + juce::String (index));
    receiver.prepareToPlay (44100.0, receiverBlockSamples);

    juce::MemoryOutputStream played;
    // A record takes 8 bytes and 60000 are expected, so this is twice the need and the stream does
    // not have to grow while playing.
    played.preallocate (soakSeconds * 2000 * 8 * 2);
    juce::AudioBuffer<float> audio (2, receiverBlockSamples);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    int otherMessages = 0;
    const auto stop = soakFolder().getChildFile ("stop");

    while (! stop.exists())
    {
        midi.clear();
        receiver.processBlock (audio, midi);

        for (const auto m : midi)
        {
            if (m.numBytes != 3)
            {
                ++otherMessages;
                continue;
            }
            played.writeInt (m.samplePosition);
            played.write (m.data, 3);
            // Pads the record to 8 bytes, the size the test reads at a time.
            played.writeByte (0);
        }

        juce::Thread::sleep (4);
    }

    soakFolder().getChildFile ("played-" + juce::String (index)).replaceWithData (played.getData(), played.getDataSize());
    // The writer sends three-byte messages only, so one of any other length was not written by it
    // and fails the process.
    return otherMessages == 0 ? 0 : 5;
}

struct WriterFigures
{
    juce::int64 blocks = 0;
    juce::int64 eventsPerReceiver = 0;
    // The furthest a receiver was behind, in blocks, measured right after a send, so the block
    // just written counts as well.
    juce::uint64 maxLagBlocks = 0;
    double seconds = 0.0;
};

WriterFigures runWriter (SharedReceiverRegistry& main, const std::array<int, receiverCount>& slots)
{
    WriterFigures figures;
    juce::MidiBuffer block;
    block.ensureSize (eventsPerBlock * 16);
    int pair = 0;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto nextCleanup = start + 2000.0;

    for (juce::int64 due = 0;; ++due)
    {
        // Due times are counted from the start, not from the previous block, so a late block does
        // not delay the ones after it. The loop ends after 30000 / 10 = 3000 blocks.
        const auto dueAt = start + (double) (due * writerBlockMs);
        if (dueAt - start >= soakSeconds * 1000.0)
            break;

        while (juce::Time::getMillisecondCounterHiRes() < dueAt)
            juce::Thread::sleep (1);

        block.clear();
        // The pair number runs on across blocks, ten pairs in each, so the receivers get one
        // continuous sequence.
        for (int e = 0; e < eventsPerBlock; e += 2, ++pair)
        {
            const auto on = pairMessage (pair, true);
            const auto off = pairMessage (pair, false);
            block.addEvent (on.data(), 3, e * samplesBetweenEvents);
            block.addEvent (off.data(), 3, (e + 1) * samplesBetweenEvents);
        }

        // Starts at 1, so that a readSequence of 0 can mean that nothing has been read yet.
        const auto sequence = (juce::uint64) (due + 1);
        for (const auto slot : slots)
        {
            main.sendMidi (slot, block, sequence);
            const auto read = main.getData()->slots[slot].readSequence.load();
            figures.maxLagBlocks = juce::jmax (figures.maxLagBlocks, read == 0 ? sequence : sequence - read);
        }

        ++figures.blocks;
        figures.eventsPerReceiver += eventsPerBlock;

        // The generations panel sweeps for dead receivers now and then: live ones must survive it.
        if (juce::Time::getMillisecondCounterHiRes() > nextCleanup)
        {
            main.cleanupDeadReceivers();
            nextCleanup += 2000.0;
        }
    }

    figures.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return figures;
}
} // namespace

TEST (ReceiverSoak, FiveReceiverProcessesGetEveryEventOnceInOrder)
{
    soakFolder().createDirectory();
    std::vector<std::unique_ptr<ForkedProcess>> receivers;
    for (int i = 0; i < receiverCount; ++i)
        receivers.push_back (std::make_unique<ForkedProcess> ([i] { return runSoakReceiver (i); }));

    SharedReceiverRegistry main;
    std::array<int, receiverCount> slots {};

    // Waits for the names and not just for five entries, because a receiver registers under a
    // generic name before it is renamed. "Soak 3" puts its slot at index 3.
    ASSERT_TRUE (pollUntil ([&] {
        const auto list = main.getReceivers();
        int named = 0;
        for (const auto& r : list)
            if (r.name.startsWith ("Soak "))
                slots[(size_t) r.name.getTrailingIntValue()] = r.slot, ++named;
        return named == receiverCount;
    }));

    const auto figures = runWriter (main, slots);
    EXPECT_EQ (main.getReceivers().size(), receiverCount);

    // Gives the receivers time to play the last blocks before they are told to stop.
    juce::Thread::sleep (300);
    soakFolder().getChildFile ("stop").create();
    for (auto& r : receivers)
        EXPECT_EQ (r->waitForExit(), 0);

    const auto stats = main.getWriterStatistics();
    // With nothing dropped or rejected on the writer's side, an event missing below must have been
    // lost on the way or by the receiver.
    EXPECT_EQ (stats.blocksDropped, 0u);
    EXPECT_EQ (stats.messagesRejected, 0u);
    EXPECT_FALSE (logContains ("[ReadMidi] CORRUPTED"));
    EXPECT_FALSE (logContains ("CLEANUP removed ghost"));

    juce::int64 movedLater = 0;

    for (int i = 0; i < receiverCount; ++i)
    {
        juce::MemoryBlock played;
        soakFolder().getChildFile ("played-" + juce::String (i)).loadFileAsData (played);
        juce::MemoryInputStream in (played, false);

        std::array<int, 128> held {};
        juce::int64 received = 0, mismatches = 0;

        while (in.getNumBytesRemaining() >= 8)
        {
            const auto position = in.readInt();
            juce::uint8 bytes[4] {};
            in.read (bytes, 4);

            // Event 45, for example, belongs to pair 22, is its note-off because 45 is odd, and
            // was written at (45 % 20) * 22 = 110.
            const auto pair = (int) (received / 2);
            const auto expected = pairMessage (pair, received % 2 == 0);
            const auto writtenPosition = (int) (received % eventsPerBlock) * samplesBetweenEvents;

            // A receiver block that took two of the writer's blocks plays the later one after
            // the earlier one: such events move later, never earlier, and keep their order.
            if (position != writtenPosition)
                ++movedLater;

            if (std::memcmp (bytes, expected.data(), 3) != 0 || position < writtenPosition || position >= receiverBlockSamples)
            {
                // Reports the first five in full and just counts the rest, since one lost event
                // shifts all that follow.
                if (mismatches < 5)
                    ADD_FAILURE() << "receiver " << i << " event " << received << ": got " << position << ":"
                                  << juce::String::toHexString (bytes, 3).toStdString() << ", written " << writtenPosition << ":"
                                  << juce::String::toHexString (expected.data(), 3).toStdString();
                ++mismatches;
            }

            // Note-ons add and note-offs subtract, so each note has to end at 0.
            held[bytes[1] & 0x7f] += (bytes[0] & 0xf0) == 0x90 ? 1 : -1;
            ++received;
        }

        // Fewer means lost events, more means events played twice.
        EXPECT_EQ (received, figures.eventsPerReceiver) << "receiver " << i;
        EXPECT_EQ (mismatches, 0) << "receiver " << i;
        for (auto count : held)
            EXPECT_EQ (count, 0) << "a stuck note at receiver " << i;
    }

    std::cout << "[ soak ] " << receiverCount << " receivers, " << figures.seconds << " s, " << figures.blocks << " blocks, "
              << figures.eventsPerReceiver << " events each (" << (double) figures.eventsPerReceiver / figures.seconds
              << " per second), " << figures.eventsPerReceiver * receiverCount << " in all; largest lag "
              << figures.maxLagBlocks << " blocks; dropped blocks " << stats.blocksDropped << "; events played later than written "
              << "(two writer blocks in one receiver block) " << movedLater << std::endl;
}

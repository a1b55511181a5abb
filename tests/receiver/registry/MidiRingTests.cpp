/*
 * Checks the byte layout of the MIDI ring and how its writer and reader behave at wraps, on
 * overflow, after damage and around resets. A record is a four-byte position, a two-byte size and
 * the message bytes, in a ring of 4096 bytes. MidiRing::write() appends a block and publishes its
 * end in writePos; MidiRing::drain() hands the records up to there to a sink and moves readPos
 * after it. Everything runs on one thread with a slot on the heap, so races between writer and
 * reader are staged by storing positions and epochs by hand.
 */
#include "receiver/registry/MidiRing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
struct TakenRecord
{
    int position;
    std::vector<juce::uint8> bytes;
};

// Copies the bytes of each record, so the collected ones stay valid when later writes reuse the
// ring.
struct CollectingSink final : MidiRing::RecordSink
{
    void takeRecord (int samplePosition, const juce::uint8* bytes, int size) noexcept override
    {
        records.push_back ({ samplePosition, std::vector<juce::uint8> (bytes, bytes + size) });
    }

    std::vector<TakenRecord> records;
};

// Equal positions mean an empty ring at whatever offset they stand, which lets a test begin right
// before the ring's end.
std::unique_ptr<ReceiverSlot> makeSlot (juce::uint32 writePos = 0, juce::uint32 readPos = 0)
{
    auto slot = std::make_unique<ReceiverSlot>();
    slot->writePos = writePos;
    slot->readPos = readPos;
    slot->active = 1;
    return slot;
}

// Three records of 9 bytes each: written from offset 0 they end at 27, the write position many
// tests here expect.
juce::MidiBuffer threeNotes()
{
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1);
    block.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 2);
    block.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 3);
    return block;
}

// Records follow each other without padding and may start at odd offsets such as 9, so the fields
// are copied out instead of read through a typed pointer.
std::int32_t positionAt (const ReceiverSlot& slot, juce::uint32 offset)
{
    std::int32_t value = 0;
    std::memcpy (&value, slot.midiRing + offset, 4);
    return value;
}

std::uint16_t sizeAt (const ReceiverSlot& slot, juce::uint32 offset)
{
    std::uint16_t value = 0;
    std::memcpy (&value, slot.midiRing + offset + 4, 2);
    return value;
}

// Writes a header alone, without message bytes and without publishing it; the test has to set
// writePos itself.
void putHeader (ReceiverSlot& slot, juce::uint32 offset, std::int32_t position, std::uint16_t size)
{
    std::memcpy (slot.midiRing + offset, &position, 4);
    std::memcpy (slot.midiRing + offset + 4, &size, 2);
}
} // namespace

TEST (MidiRing, WritesRecordsBackToBackAndPublishesTheEnd)
{
    auto slot = makeSlot();
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    block.addEvent (juce::MidiMessage::noteOff (1, 60), 200);

    const auto outcome = MidiRing::write (*slot, block);

    EXPECT_EQ (outcome.recordsWritten, 2);
    // Each note takes 4 + 2 + 3 = 9 bytes. The second record therefore starts at 9 and its status
    // byte lies at 9 + 6 = 15.
    EXPECT_EQ (slot->writePos.load(), 18u);
    EXPECT_EQ (positionAt (*slot, 0), 10);
    EXPECT_EQ (sizeAt (*slot, 0), 3);
    EXPECT_EQ (slot->midiRing[6], 0x90);
    EXPECT_EQ (positionAt (*slot, 9), 200);
    EXPECT_EQ (slot->midiRing[15], 0x80);
}

TEST (MidiRing, WrapsWithAMarkerWhenTheHeaderStillFits)
{
    // From 4090 a six-byte header fits exactly up to 4096, but the note's three bytes do not. The
    // writer leaves a marker there, position -1 with size 0, and starts the first record at 0.
    auto slot = makeSlot (4090, 4090);
    MidiRing::write (*slot, threeNotes());

    EXPECT_EQ (positionAt (*slot, 4090), -1);
    EXPECT_EQ (sizeAt (*slot, 4090), 0);
    EXPECT_EQ (positionAt (*slot, 0), 1);
    EXPECT_EQ (positionAt (*slot, 9), 2);
    EXPECT_EQ (positionAt (*slot, 18), 3);
    EXPECT_EQ (slot->writePos.load(), 27u);

    CollectingSink sink;
    const auto drained = MidiRing::drain (*slot, sink);
    EXPECT_FALSE (drained.corrupted);
    ASSERT_EQ (sink.records.size(), 3u);
    EXPECT_EQ (sink.records[2].bytes[1], 67);
    EXPECT_EQ (slot->readPos.load(), 27u);
}

TEST (MidiRing, WrapsWithoutAMarkerWhenNoHeaderFitsAtTheEnd)
{
    // Three bytes are left, too few even for a marker. Writer and reader must each know to go on
    // at 0, and the 0xab pattern shows whether the writer touched the rest.
    auto slot = makeSlot (4093, 4093);
    std::memset (slot->midiRing + 4093, 0xab, 3);
    MidiRing::write (*slot, threeNotes());

    EXPECT_EQ (slot->midiRing[4093], 0xab); // nothing written past the ring's last byte
    EXPECT_EQ (slot->writePos.load(), 27u);

    CollectingSink sink;
    EXPECT_FALSE (MidiRing::drain (*slot, sink).corrupted);
    EXPECT_EQ (sink.records.size(), 3u);
}

TEST (MidiRing, DropsABlockThatWouldOverwriteUnreadRecords)
{
    auto slot = makeSlot();
    juce::MidiBuffer block;
    for (int i = 0; i < 400; ++i)
        block.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), i);

    EXPECT_FALSE (MidiRing::write (*slot, block).blockDropped); // 3600 bytes fit an empty ring
    const auto before = slot->writePos.load();

    // With 3600 bytes unread, 495 are free. The block is refused as a whole, since a part of it
    // could leave notes without their note-offs.
    const auto second = MidiRing::write (*slot, block);
    EXPECT_TRUE (second.blockDropped);
    EXPECT_EQ (second.recordsWritten, 0);
    EXPECT_EQ (slot->writePos.load(), before);

    CollectingSink sink;
    MidiRing::drain (*slot, sink);
    EXPECT_EQ (sink.records.size(), 400u);
    // Both positions now stand at 3600, so the same block fits but has to wrap: 55 records reach
    // 4095, and the other 345 run from 0 to 3105.
    EXPECT_FALSE (MidiRing::write (*slot, block).blockDropped);
}

TEST (MidiRing, NeverFillsTheRingCompletely)
{
    // 455 records of 9 bytes are 4095 bytes: one byte short of the ring, so it fits exactly.
    auto slot = makeSlot();
    juce::MidiBuffer block;
    for (int i = 0; i < 455; ++i)
        block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);

    EXPECT_FALSE (MidiRing::write (*slot, block).blockDropped);
    EXPECT_EQ (slot->writePos.load(), 4095u);

    juce::MidiBuffer one;
    one.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0);
    // The last byte stays unused because a completely full ring would have equal positions and
    // look empty.
    EXPECT_TRUE (MidiRing::write (*slot, one).blockDropped);
}

TEST (MidiRing, LeavesOutMessagesTheReaderWouldReject)
{
    auto slot = makeSlot();
    juce::MidiBuffer block;
    // With its start and end bytes the message has 302 bytes, above the limit of 256. It alone is
    // left out; the notes around it are still written.
    std::vector<juce::uint8> sysex (300, 0x11);
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    block.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 1);
    block.addEvent (juce::MidiMessage::noteOff (1, 60), 2);

    const auto outcome = MidiRing::write (*slot, block);
    EXPECT_EQ (outcome.recordsWritten, 2);
    EXPECT_EQ (outcome.messagesRejected, 1);

    CollectingSink sink;
    EXPECT_FALSE (MidiRing::drain (*slot, sink).corrupted);
    ASSERT_EQ (sink.records.size(), 2u);
    EXPECT_EQ (sink.records[1].position, 2);
}

TEST (MidiRing, KeepsAMessageOfExactly256Bytes)
{
    auto slot = makeSlot();
    std::vector<juce::uint8> sysex (254, 0x22); // with F0 and F7: 256 bytes
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 5);

    EXPECT_EQ (MidiRing::write (*slot, block).recordsWritten, 1);
    CollectingSink sink;
    MidiRing::drain (*slot, sink);
    ASSERT_EQ (sink.records.size(), 1u);
    // The largest size the reader accepts: one byte more is treated as corruption, as the Size257
    // row below shows.
    EXPECT_EQ (sink.records[0].bytes.size(), 256u);
}

// A damaged header placed at offset, with writePos as the end the writer claims to have published.
struct CorruptHeaderCase
{
    const char* label;
    juce::uint32 offset;
    std::uint16_t size;
    juce::uint32 writePos;
};

class MidiRingCorruption : public ::testing::TestWithParam<CorruptHeaderCase> {};

TEST_P (MidiRingCorruption, EndsThePassAtTheWriterAndKeepsWhatCameBefore)
{
    const auto& c = GetParam();
    auto slot = makeSlot();

    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 7);
    MidiRing::write (*slot, first);

    // Offset 9 is where the good first record ends. The position 3 is a normal one, so the size is
    // what the reader has to object to.
    putHeader (*slot, c.offset, 3, c.size);
    slot->writePos = c.writePos;

    CollectingSink sink;
    const auto outcome = MidiRing::drain (*slot, sink);

    EXPECT_TRUE (outcome.corrupted);
    // The reported offset is that of the message bytes, after the six-byte header: 9 + 6 = 15.
    EXPECT_EQ (outcome.corruptionOffset, c.offset + 6);
    EXPECT_EQ (outcome.corruptionSize, c.size);
    ASSERT_EQ (sink.records.size(), 1u);
    EXPECT_EQ (sink.records[0].position, 7);
    // After a bad size the start of the next record is unknown, so the reader gives up the rest
    // and continues at the writer's end.
    EXPECT_EQ (slot->readPos.load(), c.writePos);
}

// The write positions are chosen so that one check decides each row. Sizes 300 and 257 would end
// at 315 and 272, inside the published part, and fail on the size limit; size 200 is allowed but
// would end at 215, past the published 50.
INSTANTIATE_TEST_SUITE_P (BadHeaders, MidiRingCorruption,
                          ::testing::Values (CorruptHeaderCase { "SizeZero", 9, 0, 100 },
                                             CorruptHeaderCase { "Size300", 9, 300, 400 },
                                             CorruptHeaderCase { "Size257", 9, 257, 4000 },
                                             CorruptHeaderCase { "PastThePublishedEnd", 9, 200, 50 }),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST (MidiRing, ARecordRunningPastTheRingsEndIsCorruption)
{
    auto slot = makeSlot (4000, 4000);
    putHeader (*slot, 4000, 0, 200); // ends at 4206
    // The writer stands behind the reader, as after a wrap, so comparing with writePos does not
    // reveal the overrun. The reader must also compare with the ring's end, or it would read past
    // the array.
    slot->writePos = 20;

    CollectingSink sink;
    const auto outcome = MidiRing::drain (*slot, sink);
    EXPECT_TRUE (outcome.corrupted);
    EXPECT_EQ (outcome.corruptionOffset, 4006u);
    EXPECT_EQ (slot->readPos.load(), 20u);
}

TEST (MidiRing, ReaderNeverLapsTheRingTwice)
{
    // A wrap marker while the reader is behind the writer's end would send it round again.
    auto slot = makeSlot (0, 0);
    // Following this marker would put the reader back at 0, in front of the same marker, without
    // end. A marker makes sense only when the writer has already wrapped, and with 0 and 100 it
    // has not.
    putHeader (*slot, 0, -1, 0);
    slot->writePos = 100;

    CollectingSink sink;
    EXPECT_TRUE (MidiRing::drain (*slot, sink).corrupted);
    EXPECT_EQ (slot->readPos.load(), 100u);
}

TEST (MidiRing, DrainEndsOnGarbageRingsAndPositions)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random (1234);

    for (int round = 0; round < 2000; ++round)
    {
        auto slot = makeSlot();
        // Three quarters of the bytes stay below 8. With evenly spread bytes nearly every header
        // would hold a size above 256 and end the pass at once, and little of the reading loop
        // would be tried.
        for (auto& byte : slot->midiRing)
            byte = (juce::uint8) (random() % 4 == 0 ? random() : random() % 8);

        // Edge values from the ring's last bytes up to near the 32-bit maximum. The other draws go
        // up to 4199, so some of them also lie beyond the ring.
        const juce::uint32 positions[] = { 0u, 4090u, 4093u, 4096u, 5000u, 0xfffffff0u };
        slot->readPos = round % 3 == 0 ? positions[random() % 6] : (juce::uint32) (random() % 4200);
        slot->writePos = round % 5 == 0 ? positions[random() % 6] : (juce::uint32) (random() % 4200);

        CollectingSink sink;
        MidiRing::drain (*slot, sink);

        for (const auto& record : sink.records)
        {
            EXPECT_GE (record.bytes.size(), 1u);
            EXPECT_LE (record.bytes.size(), 256u);
        }
        // The smallest record has 7 bytes, six of header and one of message, so a single trip
        // round the ring yields at most 585. More would mean that bytes were read twice.
        EXPECT_LE (sink.records.size(), 4096u / 7u);
        // Holds even for a write position outside the ring: the reader ends exactly on the stored
        // value.
        EXPECT_EQ (slot->readPos.load(), slot->writePos.load());
    }
}

TEST (MidiRing, WriterRecoversFromPositionsBeyondTheRing)
{
    // From 4091 just five bytes remain, less than a header, and the other values lie outside the
    // ring. In each case the writer starts at 0, so three notes end at 27.
    for (const auto position : { 4091u, 4096u, 5000u, 0xfffffff0u })
    {
        auto slot = makeSlot (position, position);
        const auto outcome = MidiRing::write (*slot, threeNotes());
        EXPECT_EQ (outcome.recordsWritten, 3) << position;
        EXPECT_EQ (slot->writePos.load(), 27u) << position;

        CollectingSink sink;
        EXPECT_FALSE (MidiRing::drain (*slot, sink).corrupted) << position;
        EXPECT_EQ (sink.records.size(), 3u) << position;
    }
}

/** A message of 3, 63 or 123 bytes that carries `id` in its 7-bit data bytes. */
static juce::MidiMessage numberedMessage (int id, int size)
{
    // The velocity runs from 1 to 127 and never reaches 0, which gives 128 * 127 = 16256 distinct
    // numbers. Number 300 becomes note 44 with velocity 3.
    if (size == 3)
        return juce::MidiMessage::noteOn (1, id % 128, (juce::uint8) (1 + (id / 128) % 127));

    std::vector<juce::uint8> payload ((size_t) size - 2, 0);
    payload[0] = (juce::uint8) (id & 0x7f);
    payload[1] = (juce::uint8) ((id >> 7) & 0x7f);
    payload[2] = (juce::uint8) ((id >> 14) & 0x7f);
    return juce::MidiMessage::createSysExMessage (payload.data(), (int) payload.size());
}

// The inverse of numberedMessage(): note 44 with velocity 3 gives 44 + 128 * 2 = 300. In the
// longer messages byte 0 is the SysEx start byte, so the number begins at byte 1.
static int numberOf (const std::vector<juce::uint8>& bytes)
{
    if (bytes.size() == 3)
        return bytes[1] + 128 * (bytes[2] - 1);

    return bytes[1] | (bytes[2] << 7) | (bytes[3] << 14);
}

TEST (MidiRing, EveryEventArrivesOnceInOrderUnderRandomTraffic)
{
    // Nothing drains the ring after the loop, so the final counts agree only if the traffic drawn
    // from this seed leaves it empty. Keep that in mind when changing the seed, the number of
    // steps or the order of the draws.
    std::mt19937 random (42);
    auto slot = makeSlot();
    int sent = 0, dropped = 0;
    std::vector<std::pair<int, int>> expected, got; // (number mod 16256, position)

    for (int step = 0; step < 20000; ++step)
    {
        if (random() % 3 != 0)
        {
            juce::MidiBuffer block;
            std::vector<std::pair<int, int>> events;
            const auto count = (int) (random() % 40);

            for (int i = 0; i < count; ++i)
            {
                const auto size = 3 + (int) (random() % 3) * 60;
                // The number wraps at what each size can carry, 16256 for a note and 2^21 for
                // three 7-bit bytes, so that the expected value equals the decoded one.
                const auto id = (sent + i) % (size == 3 ? 128 * 127 : 1 << 21);
                block.addEvent (numberedMessage (id, size), i);
                events.emplace_back (id, i);
            }

            // A dropped block adds nothing to the expected list but still uses up its numbers. If
            // part of it reached the ring after all, the two lists would differ.
            if (MidiRing::write (*slot, block).blockDropped)
                ++dropped;
            else
                expected.insert (expected.end(), events.begin(), events.end());

            sent += count;
        }
        else
        {
            CollectingSink sink;
            EXPECT_FALSE (MidiRing::drain (*slot, sink).corrupted);
            for (const auto& record : sink.records)
                got.emplace_back (numberOf (record.bytes), record.position);
        }
    }

    // Makes sure the run really met full rings and carried enough events; without that, equal
    // lists would prove little.
    EXPECT_GT (dropped, 0);
    EXPECT_GT (got.size(), 100000u);
    ASSERT_EQ (got.size(), expected.size());
    EXPECT_TRUE (got == expected);
}

TEST (MidiRing, FreeSpaceCountsTheGapBetweenWriterAndReader)
{
    EXPECT_EQ (MidiRing::freeSpace (0, 0), 4095u);
    // With the writer at 100 and the reader at 200 there are 100 bytes between them, less the one
    // that stays unused. The other way round it is 4096 - 100 - 1 = 3995.
    EXPECT_EQ (MidiRing::freeSpace (100, 200), 99u);
    EXPECT_EQ (MidiRing::freeSpace (200, 100), 3995u);
    EXPECT_EQ (MidiRing::freeSpace (4096, 4096), 4095u);
    EXPECT_EQ (MidiRing::freeSpace (9000, 9000), 4095u);
}

TEST (MidiRing, AReaderWhoseStoreCrossedAResetStartsAgainWhereTheWriterWentOn)
{
    auto slot = makeSlot();
    // The same reader state goes into both passes; it is what lets the second one notice that the
    // ring was reset in between.
    MidiRing::ReaderState reader;
    CollectingSink first;

    MidiRing::write (*slot, threeNotes());
    MidiRing::drain (*slot, first, reader);
    const auto staleEnd = slot->readPos.load();
    ASSERT_EQ (first.records.size(), 3u);

    // The writer resets and writes one note; the reader's store of its old end lands after it.
    MidiRing::reset (*slot, false);
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 5);
    MidiRing::write (*slot, next);
    // The old end is 27, while the new note ends at 9. Taken at face value, that looks like a
    // wrapped ring full of old bytes from 27 on; the reader must start at 0 instead and deliver
    // the one new note.
    slot->readPos = staleEnd;

    CollectingSink second;
    const auto outcome = MidiRing::drain (*slot, second, reader);

    EXPECT_FALSE (outcome.corrupted);
    ASSERT_EQ (second.records.size(), 1u);
    EXPECT_EQ (second.records[0].bytes[1], 72);
    EXPECT_EQ (slot->readPos.load(), slot->writePos.load());
}

TEST (MidiRing, AResetEmptiesTheRingInsideOneStepOfTheEpoch)
{
    auto slot = makeSlot();
    MidiRing::write (*slot, threeNotes());
    slot->writeSequence = 9;
    slot->readSequence = 8;

    MidiRing::reset (*slot, true);

    EXPECT_EQ (slot->writePos.load(), 0u);
    EXPECT_EQ (slot->readPos.load(), 0u);
    EXPECT_EQ (slot->writeSequence.load(), 0u);
    EXPECT_EQ (slot->readSequence.load(), 0u);
    EXPECT_EQ (slot->allNotesOffRequested.load(), 1);
    // The epoch is odd while a reset is under way and even once it is done, so a complete reset
    // moves it from 0 to 2.
    EXPECT_EQ (slot->ringEpoch.load(), 2);

    // An odd start, as a reset that never finished would leave it. Adding two would give 1 in
    // eight bits, which again reads as under way; the reset has to end on an even value.
    slot->ringEpoch = 255;
    MidiRing::reset (*slot, false);
    EXPECT_EQ (slot->ringEpoch.load(), 0) << "the epoch wraps to an even value";
    // Passing false also clears the request that the first reset had set.
    EXPECT_EQ (slot->allNotesOffRequested.load(), 0);
}

TEST (MidiRing, AResetSeenUnderWayIsWaitedOutForOnePassOnly)
{
    auto slot = makeSlot();
    MidiRing::write (*slot, threeNotes());
    slot->ringEpoch = 3; // a writer between the two steps, or a damaged file

    MidiRing::ReaderState reader;
    CollectingSink sink;
    EXPECT_FALSE (MidiRing::drain (*slot, sink, reader).hadNewData);
    EXPECT_EQ (slot->readPos.load(), 0u) << "a pass during a reset leaves the positions alone";

    // The epoch is still 3, and the reader state remembers the pass that waited. Draining now
    // keeps a writer that died in the middle of a reset from silencing the receiver for good.
    EXPECT_TRUE (MidiRing::drain (*slot, sink, reader).hadNewData);
    EXPECT_EQ (sink.records.size(), 3u);
}

/*
 * Drives a PreviewNoteQueue on its own, with no processor or host around it. Requests go in
 * through queue() with a pitch, velocity, slot and sample rate, wait in the pending list, and
 * become MIDI events when emit() runs for a block of a given length. The tests read those events
 * from the host buffer or a slot's buffer. One Output serves a whole test, so a test that emits
 * again clears it first and reads just the new block.
 */
#include "core/processor/PreviewNoteQueue.h"

#include <gtest/gtest.h>

namespace
{
struct Event
{
    int status;
    int note;
    int velocity;
    int position;

    bool operator== (const Event& other) const
    {
        return status == other.status && note == other.note && velocity == other.velocity && position == other.position;
    }
};

// Lets a failed comparison print readable events. The status is written in hex, then the stream
// goes back to decimal for the other numbers.
std::ostream& operator<< (std::ostream& out, const Event& e)
{
    return out << "{" << std::hex << e.status << std::dec << "," << e.note << "," << e.velocity << "@" << e.position << "}";
}

// Reads three raw bytes per message, which fits note-ons and note-offs; a shorter message would be
// read past its end.
std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto metadata : buffer)
        events.push_back ({ metadata.data[0], metadata.data[1], metadata.data[2], metadata.samplePosition });
    return events;
}

class PreviewNotes : public ::testing::Test
{
protected:
    void SetUp() override { queue.prepare(); }

    PreviewNoteQueue queue;
    PreviewNoteQueue::Output out;
};
} // namespace

TEST_F (PreviewNotes, LimitsNoteVelocityAndSlot)
{
    struct Case { int note; int velocity; int slot; int expectedNote; int expectedVelocity; int expectedSlot; };
    const Case cases[] = {
        { -5, 100, -1, 0, 100, -1 },
        { 200, 100, -1, 127, 100, -1 },
        { 64, 200, 2, 64, 127, 2 },
        { 65, 0, 5, 65, 0, -1 },
        { 66, 50, -7, 66, 50, -1 },
        { 67, 50, 4, 67, 50, 4 },
    };

    // Each case has its own pitch, because a second request for a waiting pitch would replace the
    // first and shift the indexes compared below. The cap at 255 keeps a larger velocity from
    // wrapping in the cast to uint8.
    for (const auto& c : cases)
        queue.queue (c.note, (juce::uint8) juce::jmin (255, c.velocity), c.slot, 44100.0);

    const auto pending = queue.pendingNotes();
    ASSERT_EQ (pending.size(), (int) std::size (cases));
    for (int i = 0; i < pending.size(); ++i)
    {
        EXPECT_EQ (pending[i].note, cases[i].expectedNote);
        EXPECT_EQ (pending[i].velocity, cases[i].expectedVelocity);
        EXPECT_EQ (pending[i].slot, cases[i].expectedSlot);
        // A fifth of a second at the queued rate: 0.2 * 44100 = 8820 samples.
        EXPECT_EQ (pending[i].samplesLeft, 8820);
    }
}

TEST_F (PreviewNotes, NoteLastsPointTwoSecondsAcrossBlocks)
{
    queue.queue (60, 90, -1, 44100.0);

    std::vector<std::pair<int, Event>> seen;
    for (int block = 1; block <= 20; ++block)
    {
        out.clear();
        ASSERT_TRUE (queue.emit (512, out));
        for (const auto& e : eventsOf (out.host))
            seen.push_back ({ block, e });
    }

    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0], (std::pair<int, Event> { 1, { 0x90, 60, 90, 0 } }));
    // The note-on falls on sample 0 of block 1. Seventeen blocks cover 17 * 512 = 8704 samples, so
    // the end at 8820 lies 116 samples into block 18.
    EXPECT_EQ (seen[1], (std::pair<int, Event> { 18, { 0x80, 60, 0, 116 } }));
}

TEST_F (PreviewNotes, OnlyTheNewestRequestPerPitchWaits)
{
    queue.queue (60, 10, -1, 44100.0);
    queue.queue (60, 99, -1, 44100.0);

    ASSERT_TRUE (queue.emit (512, out));
    EXPECT_EQ (eventsOf (out.host), (std::vector<Event> { { 0x90, 60, 99, 0 } }));
}

TEST_F (PreviewNotes, RetriggeringASoundingPitchSendsNoteOffThenNoteOn)
{
    queue.queue (60, 90, -1, 44100.0);
    ASSERT_TRUE (queue.emit (512, out));

    queue.queue (60, 80, -1, 44100.0);
    out.clear();
    ASSERT_TRUE (queue.emit (512, out));

    // Both events share sample 0, so their order in the buffer matters: a note-off placed second
    // would end the new note at once.
    EXPECT_EQ (eventsOf (out.host), (std::vector<Event> { { 0x80, 60, 0, 0 }, { 0x90, 60, 80, 0 } }));
    EXPECT_EQ (queue.soundingNotes().size(), 1);
}

// Pitches 40 to 55 fill all 16 places once emitted. Pitch 100 would need a seventeenth, while 45
// reuses the place it already has.
TEST_F (PreviewNotes, SeventeenthPitchIsDroppedButASoundingPitchIsAccepted)
{
    for (int note = 0; note < 16; ++note)
        queue.queue (40 + note, 90, -1, 44100.0);
    ASSERT_TRUE (queue.emit (64, out));

    queue.queue (100, 90, -1, 44100.0);
    EXPECT_EQ (queue.pendingNotes().size(), 0);

    queue.queue (45, 90, -1, 44100.0);
    EXPECT_EQ (queue.pendingNotes().size(), 1);
}

TEST_F (PreviewNotes, SlotNotesGoToTheirSlotInOrderOfFirstUse)
{
    queue.queue (60, 90, 3, 44100.0);
    queue.queue (61, 90, 1, 44100.0);
    queue.queue (62, 90, 3, 44100.0);
    queue.queue (63, 90, -1, 44100.0);

    ASSERT_TRUE (queue.emit (512, out));
    // The second note for slot 3 adds no new entry, and the note for -1 goes to the host buffer
    // without counting as a slot.
    ASSERT_EQ (out.numSlotsUsed, 2);
    EXPECT_EQ (out.slotOrder[0], 3);
    EXPECT_EQ (out.slotOrder[1], 1);
    EXPECT_EQ (eventsOf (out.slots[3]), (std::vector<Event> { { 0x90, 60, 90, 0 }, { 0x90, 62, 90, 0 } }));
    EXPECT_EQ (eventsOf (out.slots[1]), (std::vector<Event> { { 0x90, 61, 90, 0 } }));
    EXPECT_EQ (eventsOf (out.host), (std::vector<Event> { { 0x90, 63, 90, 0 } }));
}

TEST_F (PreviewNotes, EmptyBlockEmitsAndCountsNothing)
{
    queue.queue (60, 90, -1, 44100.0);
    EXPECT_FALSE (queue.emit (0, out));
    EXPECT_TRUE (out.host.isEmpty());
    EXPECT_EQ (queue.pendingNotes().size(), 1);
}

TEST_F (PreviewNotes, ClearDropsEverythingWithoutNoteOffs)
{
    queue.queue (60, 90, -1, 44100.0);
    ASSERT_TRUE (queue.emit (512, out));
    queue.queue (61, 90, -1, 44100.0);

    queue.clear();
    out.clear();
    // The block is far longer than 8820 samples, so a leftover note-off for 60 or a waiting
    // note-on for 61 would show up here.
    ASSERT_TRUE (queue.emit (100000, out));
    EXPECT_TRUE (out.host.isEmpty());
}

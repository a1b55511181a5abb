#pragma once

#include "receiver/registry/RegistryRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The MIDI ring of one registry slot: one writer (the main plug-in's audio thread) and one
    reader (the audio thread of the receiver that holds the slot), in the same process or in two.

    Records are a 32-bit sample position, a 16-bit size and the MIDI bytes; a record never runs
    past the ring's end, and a wrap record (position -1, size 0) tells the reader that the writer
    went on at offset 0. The writer publishes `writePos` after the record bytes (release) and the
    reader loads it (acquire) before it reads them; the reader publishes `readPos` after it is
    done with the bytes, and the writer loads it (acquire) before it reuses them.

    Neither side allocates, locks or makes a system call. */
class MidiRing
{
public:
    struct WriteOutcome
    {
        int recordsWritten = 0;
        int messagesRejected = 0; ///< longer than a record may be; never written
        bool blockDropped = false; ///< the block did not fit the free space and was not written
    };

    /** Appends every event of `block`, or none when the block does not fit into the space the
        reader has freed. Messages longer than 256 bytes are left out and counted. */
    static WriteOutcome write (ReceiverSlot& slot, const juce::MidiBuffer& block) noexcept;

    /** Takes the records a drain finds, in ring order. */
    struct RecordSink
    {
        virtual ~RecordSink() = default;
        virtual void takeRecord (int samplePosition, const juce::uint8* bytes, int size) noexcept = 0;
    };

    struct DrainOutcome
    {
        bool hadNewData = false; ///< `writePos` differed from `readPos`
        int recordsTaken = 0;
        bool corrupted = false;
        juce::uint32 corruptionOffset = 0; ///< offset just past the bad record's header
        int corruptionSize = 0;           ///< the size the bad header claimed
    };

    /** What a reader keeps between its passes: the ring epoch it last read under. The writer
        resets a ring by zeroing both positions between two steps of `ringEpoch` (odd while it is
        under way); a reader whose last store of `readPos` may have crossed such a reset starts
        again at offset 0, where the writer went on, instead of at its own stale position. */
    struct ReaderState
    {
        std::uint8_t epoch = 0;
        bool epochKnown = false;  ///< false until the first pass: the stored `readPos` is trusted
        int oddEpochWaitedOn = -1; ///< a reset seen under way, waited out for one pass only
    };

    /** Hands every unread record to `sink` and marks them read. Stops at `writePos` after at most
        one lap of the ring; anything that does not lead there (a bad header, a record that runs
        past the published end, a second wrap) counts as corruption and ends the pass at
        `writePos`, keeping what was taken before it. A pass that meets a reset under way reads
        nothing and leaves the positions alone; the next pass reads what came after the reset. */
    static DrainOutcome drain (ReceiverSlot& slot, RecordSink& sink, ReaderState& state) noexcept;

    /** A pass of a reader that keeps no state between passes. */
    static DrainOutcome drain (ReceiverSlot& slot, RecordSink& sink) noexcept;

    /** Writer only (the audio thread that writes the ring): empties the ring, zeroing both
        positions and sequences and storing `allNotesOff` into the slot's silence request, inside
        one step of the ring epoch, so that a reader in the middle of a pass resynchronises. */
    static void reset (ReceiverSlot& slot, bool allNotesOff) noexcept;

    /** The bytes the writer may still fill before it would reach unread records. */
    static juce::uint32 freeSpace (juce::uint32 writePos, juce::uint32 readPos) noexcept;

    /** True when a record of `messageSize` bytes starting at `offset` would run past the ring. */
    static bool mustWrapBefore (juce::uint32 offset, juce::uint32 messageSize) noexcept;
};

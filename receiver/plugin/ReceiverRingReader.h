#pragma once

#include "receiver/plugin/HeldNotes.h"
#include "receiver/registry/MidiRing.h"

/** The receiver's audio-thread side of its slot: per block it answers a silence request or moves
    the ring's new records into the block's MIDI, and follows the notes it sends.

    Fixed size, allocation-free apart from the growth of the host's MIDI buffer. */
class ReceiverRingReader
{
public:
    struct BlockOutcome
    {
        MidiRing::DrainOutcome drain;
        bool silenced = false; ///< a silence request was answered; the ring's records were dropped
    };

    /** One block. `numSamples` is the receiver's block length: a record whose position lies
        outside the block is placed at its nearest edge (past the end: the last sample), so no
        event is lost, and no record is placed before one that came ahead of it in the ring, so
        several of the writer's blocks drained at once keep their order. */
    BlockOutcome renderBlock (ReceiverSlot& slot, juce::MidiBuffer& midi, int numSamples) noexcept;

    const HeldNotes& getHeldNotes() const noexcept { return heldNotes; }

    /** Note-offs for every held note, then controllers 123, 120 and 64 (all 0) on each of the 16
        channels, all at `samplePosition`. */
    void silence (juce::MidiBuffer& midi, int samplePosition) noexcept;

private:
    HeldNotes heldNotes;
    MidiRing::ReaderState ringState;
};

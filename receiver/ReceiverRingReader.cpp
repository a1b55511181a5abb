#include "receiver/ReceiverRingReader.h"

namespace
{
/** Plays each record into the block and follows its notes. */
class PlayingSink final : public MidiRing::RecordSink
{
public:
    PlayingSink (juce::MidiBuffer& m, HeldNotes& h, int samples) noexcept : midi (m), heldNotes (h), lastSample (juce::jmax (0, samples - 1)) {}

    void takeRecord (int samplePosition, const juce::uint8* bytes, int size) noexcept override
    {
        // A ring that holds more than one of the writer's blocks starts again at low positions
        // with the next block: no record goes before the one ahead of it in the ring, or a
        // note-off could land after the next note-on of the same note.
        earliest = juce::jlimit (earliest, lastSample, samplePosition);
        midi.addEvent (bytes, size, earliest);
        heldNotes.follow (bytes, size);
    }

private:
    juce::MidiBuffer& midi;
    HeldNotes& heldNotes;
    const int lastSample;
    int earliest = 0;
};

/** Drops every record: a silence request discards what the ring still held. */
class DiscardingSink final : public MidiRing::RecordSink
{
public:
    void takeRecord (int, const juce::uint8*, int) noexcept override {}
};
} // namespace

ReceiverRingReader::BlockOutcome ReceiverRingReader::renderBlock (ReceiverSlot& slot, juce::MidiBuffer& midi, int numSamples) noexcept
{
    BlockOutcome outcome;
    outcome.silenced = slot.allNotesOffRequested.exchange (0, std::memory_order_acq_rel) != 0;

    if (outcome.silenced)
    {
        DiscardingSink discard;
        outcome.drain = MidiRing::drain (slot, discard);
        silence (midi, 0);
        return outcome;
    }

    PlayingSink play (midi, heldNotes, numSamples);
    outcome.drain = MidiRing::drain (slot, play);
    return outcome;
}

void ReceiverRingReader::silence (juce::MidiBuffer& midi, int samplePosition) noexcept
{
    heldNotes.releaseAll (midi, samplePosition);

    for (int channel = 0; channel < 16; ++channel)
    {
        for (const auto controller : { 123, 120, 64 })
        {
            const juce::uint8 message[] = { (juce::uint8) (0xb0 + channel), (juce::uint8) controller, 0 };
            midi.addEvent (message, 3, samplePosition);
        }
    }
}

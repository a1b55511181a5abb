#include "receiver/plugin/ReceiverRingReader.h"

#include <cstring>

namespace
{
/** Plays each record into the block and follows its notes. */
class PlayingSink final : public MidiRing::RecordSink
{
public:
    PlayingSink (juce::MidiBuffer& m, HeldNotes& h, int samples) noexcept
        : midi (m), heldNotes (h), lastSample (juce::jmax (0, samples - 1)),
          lastTimeInBuffer (m.isEmpty() ? 0 : m.getLastEventTime())
    {
    }

    void takeRecord (int samplePosition, const juce::uint8* bytes, int size) noexcept override
    {
        // A ring that holds more than one of the writer's blocks starts again at low positions
        // with the next block: no record goes before the one ahead of it in the ring, or a
        // note-off could land after the next note-on of the same note.
        earliest = juce::jlimit (earliest, lastSample, samplePosition);
        add (bytes, size, earliest);
        heldNotes.follow (bytes, size);
    }

private:
    /** Records come in time order: one at or after the buffer's last event goes straight to its
        end, in the buffer's own layout, instead of through addEvent's search of the whole buffer.
        The result is the buffer addEvent builds. */
    void add (const juce::uint8* bytes, int size, int position) noexcept
    {
        const bool plainChannelMessage = bytes[0] >= 0x80 && bytes[0] < 0xf0
                                      && size == juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]);

        if (position < lastTimeInBuffer || ! plainChannelMessage)
        {
            midi.addEvent (bytes, size, position);
            lastTimeInBuffer = juce::jmax (lastTimeInBuffer, position);
            return;
        }

        constexpr int headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
        const auto start = midi.data.size();
        midi.data.resize (start + headerSize + size);

        auto* d = midi.data.getRawDataPointer() + start;
        juce::writeUnaligned<juce::int32> (d, (juce::int32) position);
        juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) size);
        std::memcpy (d + headerSize, bytes, (size_t) size);
        lastTimeInBuffer = position;
    }

    juce::MidiBuffer& midi;
    HeldNotes& heldNotes;
    const int lastSample;
    int lastTimeInBuffer;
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
        outcome.drain = MidiRing::drain (slot, discard, ringState);
        silence (midi, 0);
        return outcome;
    }

    PlayingSink play (midi, heldNotes, numSamples);
    outcome.drain = MidiRing::drain (slot, play, ringState);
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

/*
 * Keeps one bit per channel and note, set and cleared by the messages going out, so that
 * releaseAll can end just the notes still sounding. A note started twice is one bit and gets one
 * note-off.
 */
#include "receiver/plugin/HeldNotes.h"

void HeldNotes::follow (const juce::uint8* bytes, int size) noexcept
{
    // Also keeps the reads of bytes[1] and bytes[2] inside the message.
    if (size < 3)
        return;

    // 0x93 splits into kind 0x90 and channel 3. The masks keep both indices in range.
    const auto kind = bytes[0] & 0xf0;
    const auto channel = (size_t) (bytes[0] & 0x0f);
    const auto note = (size_t) (bytes[1] & 0x7f);

    if (kind == 0x90 && bytes[2] > 0)
        held[channel].set (note);
    else if (kind == 0x80 || kind == 0x90)
        held[channel].reset (note);
}

bool HeldNotes::isHeld (int channelIndex, int noteNumber) const noexcept
{
    return juce::isPositiveAndBelow (channelIndex, 16) && juce::isPositiveAndBelow (noteNumber, 128)
        && held[(size_t) channelIndex].test ((size_t) noteNumber);
}

bool HeldNotes::isEmpty() const noexcept
{
    for (const auto& channel : held)
        if (channel.any())
            return false;
    return true;
}

void HeldNotes::releaseAll (juce::MidiBuffer& midi, int samplePosition) noexcept
{
    for (size_t channel = 0; channel < held.size(); ++channel)
    {
        if (held[channel].none())
            continue;

        for (size_t note = 0; note < 128; ++note)
        {
            if (! held[channel].test (note))
                continue;

            const juce::uint8 noteOff[] = { (juce::uint8) (0x80 + channel), (juce::uint8) note, 0 };
            midi.addEvent (noteOff, 3, samplePosition);
        }

        held[channel].reset();
    }
}

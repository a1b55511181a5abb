/*
 * Writes MIDI events to the end of a buffer without searching it, as long as they arrive in time
 * order. The time of the latest event is remembered between calls and decides whether an event may
 * go straight to the end. It is not read again from the buffer, so later events must not be added
 * to the buffer by another route meanwhile.
 */
#include "algorithms/toolkit/MidiBufferAppender.h"

namespace
{
/** A channel message whose length matches its status byte: the only kind written directly. */
bool isPlainChannelMessage (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes > 0 && data[0] >= 0x80 && data[0] < 0xf0
        && numBytes == juce::MidiMessage::getMessageLengthFromFirstByte (data[0]);
}
} // namespace

MidiBufferAppender::MidiBufferAppender (juce::MidiBuffer& target, int lastEventTime)
    : buffer (target), lastTime (lastEventTime)
{
}

MidiBufferAppender::MidiBufferAppender (juce::MidiBuffer& target)
    : MidiBufferAppender (target, target.isEmpty() ? 0 : target.getLastEventTime())
{
}

void MidiBufferAppender::add (const juce::MidiMessage& message, int samplePosition)
{
    add (message.getRawData(), message.getRawDataSize(), samplePosition);
}

void MidiBufferAppender::add (const juce::uint8* data, int numBytes, int samplePosition)
{
    if (samplePosition < lastTime || ! isPlainChannelMessage (data, numBytes))
    {
        buffer.addEvent (data, numBytes, samplePosition);
        // An earlier event was sorted in before the end, so the latest time must not move back.
        lastTime = std::max (lastTime, samplePosition);
        return;
    }

    // The buffer's layout: the time as int32, the size as uint16, then the bytes.
    constexpr auto headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    const auto start = buffer.data.size();
    buffer.data.resize (start + headerSize + numBytes);

    // Fetched only after the resize, which may move the storage.
    auto* d = buffer.data.getRawDataPointer() + start;
    // Events are packed without padding: a three-byte message takes 9 bytes, so the next header
    // starts at an odd offset.
    juce::writeUnaligned<juce::int32> (d, (juce::int32) samplePosition);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) numBytes);
    std::memcpy (d + headerSize, data, (size_t) numBytes);

    lastTime = samplePosition;
}

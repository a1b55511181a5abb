/*
 * Checks raw MIDI bytes against the message format and filters buffers by that check. The full
 * test covers short messages and system exclusive, a narrower one accepts notes only, and another
 * judges just channel messages. The buffer functions apply the full test to each event.
 */
#include "algorithms/toolkit/MidiByteRules.h"

namespace
{
constexpr juce::uint8 systemExclusiveStart = 0xf0;
constexpr juce::uint8 systemExclusiveEnd = 0xf7;
constexpr juce::uint8 metaEvent = 0xff;

bool isDataByte (juce::uint8 byte) noexcept
{
    return byte < 0x80;
}

bool allDataBytes (const juce::uint8* data, int from, int to) noexcept
{
    // The range excludes `to`, and an empty range passes, which one-byte messages rely on.
    for (int i = from; i < to; ++i)
        if (! isDataByte (data[i]))
            return false;
    return true;
}

/** The length of a short message from its status byte: 3, 2 or 1. */
int shortMessageLength (juce::uint8 status) noexcept
{
    return juce::MidiMessage::getMessageLengthFromFirstByte (status);
}
} // namespace

bool MidiByteRules::isWellFormed (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1 || isDataByte (data[0]) || data[0] == metaEvent)
        return false;

    // The bytes between start and end must be data bytes, so F0 F7 is the shortest message
    // accepted and a status byte in the middle fails.
    if (data[0] == systemExclusiveStart)
        return numBytes >= 2 && data[numBytes - 1] == systemExclusiveEnd && allDataBytes (data, 1, numBytes - 1);

    if (data[0] == systemExclusiveEnd)
        return false;

    // The length must match exactly: 90 3C 40 passes, 90 3C does not.
    return numBytes == shortMessageLength (data[0]) && allDataBytes (data, 1, numBytes);
}

bool MidiByteRules::isWellFormedNote (const juce::uint8* data, int numBytes) noexcept
{
    return data != nullptr && numBytes == 3 && data[0] >= 0x80 && data[0] <= 0x9f && isDataByte (data[1]) && isDataByte (data[2]);
}

bool MidiByteRules::hasValidDataBytes (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    // Anything but a channel message passes unjudged here, including system exclusive and an empty
    // message.
    if (size < 1 || data[0] < 0x80 || data[0] >= systemExclusiveStart)
        return true;

    return size == shortMessageLength (data[0]) && allDataBytes (data, 1, size);
}

bool MidiByteRules::allWellFormed (const juce::MidiBuffer& buffer) noexcept
{
    for (const auto metadata : buffer)
        if (! isWellFormed (metadata.data, metadata.numBytes))
            return false;
    return true;
}

juce::MidiBuffer MidiByteRules::withoutMalformedEvents (const juce::MidiBuffer& source)
{
    // With nothing to drop, the copy is returned without rebuilding it event by event; an empty
    // buffer takes this path too.
    if (allWellFormed (source))
        return source;

    juce::MidiBuffer kept;
    for (const auto metadata : source)
        if (isWellFormed (metadata.data, metadata.numBytes))
            kept.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    return kept;
}

/*
 * Packs a receiver's name and uuid into bytes and back; reading moves one offset through the data,
 * so strings must be taken in the order they were appended.
 */
#include "receiver/plugin/ReceiverStateCodec.h"

#include "receiver/registry/SlotText.h"

#include <cstring>

namespace ReceiverStateCodec
{
namespace
{
/** The string starting at `offset`; moves `offset` past its zero byte. */
juce::String takeString (const char* bytes, size_t size, size_t& offset)
{
    const auto* start = bytes + offset;
    const auto* zero = static_cast<const char*> (std::memchr (start, 0, size - offset));
    const auto length = zero != nullptr ? (size_t) (zero - start) : size - offset;

    // For "Bass", a zero byte and a uuid, offset goes from 0 to 5, the uuid's first byte; without
    // a zero byte it lands exactly on size.
    offset += length + (zero != nullptr ? 1 : 0);
    return SlotText::decodeUtf8 (start, length);
}
} // namespace

void append (juce::MemoryBlock& destination, const juce::String& displayName, const juce::String& uuid)
{
    for (const auto* text : { &displayName, &uuid })
        destination.append (text->toRawUTF8(), text->getNumBytesAsUTF8() + 1); // with its zero byte
}

State read (const void* data, int sizeInBytes)
{
    State state;

    if (data == nullptr || sizeInBytes <= 0)
        return state;

    const auto* bytes = static_cast<const char*> (data);
    const auto size = (size_t) sizeInBytes;
    size_t offset = 0;

    state.displayName = takeString (bytes, size, offset);

    // When nothing follows the name, the uuid stays empty and setStateInformation adopts none.
    if (offset < size)
        state.uuid = takeString (bytes, size, offset).trim();

    return state;
}
} // namespace ReceiverStateCodec

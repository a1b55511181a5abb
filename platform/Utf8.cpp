#include "platform/Utf8.h"

#include <string>

namespace orvantis
{
namespace
{
/** The length of the well-formed UTF-8 sequence at `bytes` (1 to 4), or 0 when there is none. */
size_t wellFormedSequenceLength (const unsigned char* bytes, size_t available) noexcept
{
    const auto lead = bytes[0];
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // of the second byte: narrower where a form is overlong or a surrogate

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    }
    else
        return 0;

    if (available < length || bytes[1] < low || bytes[1] > high)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if (bytes[i] < 0x80 || bytes[i] > 0xbf)
            return 0;

    return length;
}
} // namespace

bool isValidUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = wellFormedSequenceLength (bytes + i, numBytes - i);
        if (length == 0)
            return false;
        i += length;
    }

    return true;
}

juce::String utf8WithInvalidBytesReplaced (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    std::string text;
    text.reserve (numBytes);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = wellFormedSequenceLength (bytes + i, numBytes - i);
        if (length == 0 || bytes[i] == 0)
        {
            text.push_back ('?');
            ++i;
            continue;
        }

        text.append (reinterpret_cast<const char*> (bytes + i), length);
        i += length;
    }

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace orvantis

#include "settings/LogLineBuilder.h"

#include <charconv>
#include <cstring>

namespace
{
bool isContinuationByte (char c) noexcept
{
    return (static_cast<unsigned char> (c) & 0xc0) == 0x80;
}
} // namespace

void LogLineBuilder::append (const char* text, int numBytes) noexcept
{
    if (numBytes <= 0)
        return;

    auto room = capacity - length;
    if (numBytes > room)
    {
        truncated = true;

        // Never leave half a UTF-8 character at the end of the line.
        while (room > 0 && isContinuationByte (text[room]))
            --room;

        numBytes = room;
    }

    std::memcpy (bytes.data() + length, text, (size_t) numBytes);
    length += numBytes;
}

LogLineBuilder& LogLineBuilder::operator<< (const char* text) noexcept
{
    if (text != nullptr)
        append (text, (int) std::strlen (text));
    return *this;
}

LogLineBuilder& LogLineBuilder::operator<< (const juce::String& text) noexcept
{
    // JUCE keeps its strings as UTF-8 here, so the raw bytes come without a conversion.
    append (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    return *this;
}

LogLineBuilder& LogLineBuilder::operator<< (int number) noexcept
{
    char digits[16];
    const auto result = std::to_chars (digits, digits + sizeof (digits), number);
    append (digits, (int) (result.ptr - digits));
    return *this;
}

LogLineBuilder& LogLineBuilder::operator<< (juce::int64 number) noexcept
{
    char digits[24];
    const auto result = std::to_chars (digits, digits + sizeof (digits), (long long) number);
    append (digits, (int) (result.ptr - digits));
    return *this;
}

LogLineBuilder& LogLineBuilder::operator<< (Fixed number) noexcept
{
    // juce::String writes through a classic-locale stream: fixed notation with the given
    // precision, or the stream's default (six significant digits) for no decimals. to_chars
    // writes the same digits without a stream, a locale or the heap.
    char digits[400];
    const auto result = number.decimals > 0
        ? std::to_chars (digits, digits + sizeof (digits), number.value, std::chars_format::fixed, number.decimals)
        : std::to_chars (digits, digits + sizeof (digits), number.value, std::chars_format::general, 6);

    if (result.ec == std::errc())
        append (digits, (int) (result.ptr - digits));
    return *this;
}

juce::String LogLineBuilder::toString() const
{
    return juce::String::fromUTF8 (bytes.data(), length);
}

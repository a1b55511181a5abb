#include "ai/JsonText.h"

#include <cmath>

namespace
{
int limitMagnitude (double value)
{
    const auto limit = (double) JsonText::maximumMagnitude;
    return (int) juce::jlimit (-limit, limit, value);
}

int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::int64 magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = std::min<juce::int64> (magnitude * 10 + (c - '0'), JsonText::maximumMagnitude);

    return (int) (negative ? -magnitude : magnitude);
}
} // namespace

bool JsonText::nestingWithin (const juce::String& text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return true;
}

juce::var JsonText::parse (const juce::String& text)
{
    if (! nestingWithin (text, maximumDepth))
        return {};

    return juce::JSON::parse (text);
}

int JsonText::toInt (const juce::var& value)
{
    if (value.isDouble())
    {
        const auto number = (double) value;
        return std::isnan (number) ? 0 : limitMagnitude (std::trunc (number));
    }

    if (value.isInt() || value.isInt64() || value.isBool())
        return limitMagnitude ((double) (juce::int64) value);

    if (value.isString())
        return leadingInteger (value.toString());

    return 0;
}

juce::String JsonText::decode (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return juce::String::fromUTF8 (bytes, (int) size);

    juce::String text;
    text.preallocateBytes (size);
    for (size_t i = 0; i < size; ++i)
        text += (bytes[i] & 0x80) != 0 ? '?' : bytes[i];
    return text;
}

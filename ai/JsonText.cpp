#include "ai/JsonText.h"

#include <algorithm>
#include <cmath>

namespace
{
int limitMagnitude (double value)
{
    const auto limit = (double)JsonText::maximumMagnitude;
    return (int)juce::jlimit (-limit, limit, value);
}

/** The length of the well-formed UTF-8 sequence at `bytes` (1 to 4), or 0: overlong forms,
    surrogates and code points past U+10FFFF are not well-formed. The framework trusts the byte
    count of a sequence it has decoded, so a malformed one can make it write past a buffer. */
size_t validSequenceLength (const unsigned char* bytes, size_t available)
{
    const auto lead = bytes[0];
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;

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

int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::int64 magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = std::min<juce::int64> (magnitude * 10 + (c - '0'), JsonText::maximumMagnitude);

    return (int)(negative ? -magnitude : magnitude);
}
} // namespace

bool JsonText::isSafeToParse (const juce::String& text, int depthLimit, int digitLimit)
{
    enum class Run
    {
        whole,
        fraction,
        exponent
    };

    int depth = 0;
    int digits = 0;
    Run run = Run::whole;
    bool expectExponent = false;
    juce::juce_wchar quote = 0; // the quote of the text being read ('"' or '\''), else 0
    bool escaped = false;
    bool minusPending = false;
    juce::juce_wchar previous = 0, beforePrevious = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto isDigit = c >= '0' && c <= '9';
        const auto isSpace = juce::CharacterFunctions::isWhitespace (c);

        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }

        // The reader takes whatever follows a minus sign as the number's first digit.
        if (minusPending && ! isSpace)
        {
            if (! isDigit)
                return false;
            minusPending = false;
        }

        if (isDigit)
        {
            if (digits++ == 0)
                run = expectExponent                                                      ? Run::exponent
                    : (previous == '.' && beforePrevious >= '0' && beforePrevious <= '9') ? Run::fraction
                                                                                          : Run::whole;
            expectExponent = false;

            // The reader gathers whole numbers in 64 bits and exponents in 32, unchecked.
            if ((run == Run::whole && digits > digitLimit) || (run == Run::exponent && digits > maximumExponentDigits))
                return false;
        }
        else if (c == 'e' || c == 'E')
            expectExponent = (previous >= '0' && previous <= '9') || previous == '.';
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '-' && ! expectExponent)
            minusPending = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > depthLimit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;

        if (! isDigit)
        {
            digits = 0;
            const auto keepsExponentPending = c == '+' || c == '-' || c == 'e' || c == 'E' || isSpace;
            if (! keepsExponentPending)
                expectExponent = false;
            if (! isSpace)
            {
                beforePrevious = previous;
                previous = c;
            }
        }
        else
        {
            beforePrevious = previous;
            previous = c;
        }
    }

    return true;
}

juce::var JsonText::parse (const juce::String& text)
{
    if (! isSafeToParse (text, maximumDepth, maximumIntegerDigits))
        return {};

    return juce::JSON::parse (text);
}

juce::var JsonText::member (const juce::var& object, const char* name)
{
    if (auto* o = object.getDynamicObject())
        return o->getProperty (name);
    return {};
}

bool JsonText::hasMember (const juce::var& object, const char* name)
{
    auto* o = object.getDynamicObject();
    return o != nullptr && o->hasProperty (name);
}

int JsonText::toInt (const juce::var& value)
{
    if (value.isDouble())
    {
        const auto number = (double)value;
        return std::isnan (number) ? 0 : limitMagnitude (std::trunc (number));
    }

    if (value.isInt() || value.isInt64() || value.isBool())
        return limitMagnitude ((double)(juce::int64)value);

    if (value.isString())
        return leadingInteger (value.toString());

    return 0;
}

juce::String JsonText::decode (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    std::string text;
    text.reserve (size);

    for (size_t i = 0; i < size;)
    {
        const auto length = validSequenceLength (bytes + i, size - i);
        if (length == 0 || bytes[i] == 0)
        {
            // A zero byte would end the text early for some readers and not for others; bytes
            // that are no UTF-8 would be misread.
            text.push_back ('?');
            ++i;
            continue;
        }

        text.append (reinterpret_cast<const char*> (bytes + i), length);
        i += length;
    }

    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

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
    // A zero byte would end the text early for some readers and not for others.
    std::string text (static_cast<const char*> (data), size);
    std::replace (text.begin(), text.end(), '\0', '?');

    if (! juce::CharPointer_UTF8::isValidString (text.data(), (int)text.size()))
        for (auto& c : text)
            if ((c & 0x80) != 0)
                c = '?';

    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

#include "platform/SafeJson.h"

#include "platform/SafeNumbers.h"
#include "platform/Utf8.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace orvantis
{
namespace
{
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

/** True when the run of digits at `p` is above the largest signed 64-bit value. */
bool digitRunOverflows (juce::String::CharPointerType p) noexcept
{
    constexpr auto largest = (juce::uint64) std::numeric_limits<juce::int64>::max();
    juce::uint64 value = 0;

    for (; isDigit (*p); ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        if (value > (largest - digit) / 10)
            return true;
        value = value * 10 + digit;
    }

    return false;
}

/** Skips the rest of a number token after its sign: digits, fraction and exponent. */
juce::String::CharPointerType endOfNumber (juce::String::CharPointerType p) noexcept
{
    while (isDigit (*p) || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-')
        ++p;

    return p;
}

/** The text with every number token whose integer digits overflow replaced by null; the text
    itself when there is none, which is the common case and costs one pass. False when arrays and
    objects nest deeper than any document of ours (JUCE's reader recurses once per level). */
bool withOverlongIntegersNulled (const juce::String& text, juce::String& result)
{
    bool changed = false;
    bool inString = false;
    int depth = 0;
    auto copiedUpTo = text.getCharPointer();

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (inString)
        {
            if (c == '\\')
            {
                ++p;
                if (p.isEmpty())
                    break;
            }
            else if (c == '"')
            {
                inString = false;
            }

            ++p;
            continue;
        }

        if (c == '"')
        {
            inString = true;
            ++p;
            continue;
        }

        if (c == '[' || c == '{')
        {
            if (++depth > maximumJsonDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }

        if (isDigit (c) || c == '-')
        {
            auto digits = p;
            bool garbled = false;

            if (*digits == '-')
            {
                // JUCE skips white space after the sign and takes the next character as a digit
                // whatever it is: "-.5555..." overflows as surely as a long run of digits.
                ++digits;
                digits.incrementToEndOfWhitespace();
                garbled = ! isDigit (*digits);
                if (garbled && ! digits.isEmpty())
                    ++digits;
            }

            const auto end = endOfNumber (digits);

            const auto token = juce::String (digits, end); // a copy: the check reads plain bytes
            bool positiveExponent = true, zeroMantissa = true;

            if (garbled || digitRunOverflows (digits) || hasOverlongExponent (token.toRawUTF8(), positiveExponent, zeroMantissa))
            {
                result.appendCharPointer (copiedUpTo, p);
                result << "null";
                copiedUpTo = end;
                changed = true;
            }

            p = end == p ? p + 1 : end;
            continue;
        }

        ++p;
    }

    if (! changed)
        result = text;
    else
        result.appendCharPointer (copiedUpTo);

    return true;
}

bool isUnreadableFraction (const juce::var& value) noexcept
{
    if (! value.isDouble())
        return false;

    const auto number = (double) value;
    return ! std::isfinite (number) || std::abs (number) > largestJsonFraction;
}

/** JUCE writes a character beyond U+FFFF as two escaped surrogates but reads each one back as a
    character of its own, so an emoji in a receiver's name would not survive one save. The pair
    is joined here; a surrogate without its partner becomes U+FFFD. */
juce::String withSurrogatesJoined (const juce::String& text)
{
    bool any = false;
    for (const auto* q = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *q != 0 && ! any; ++q)
        any = q[0] == 0xed && (q[1] & 0xe0) == 0xa0;

    if (! any)
        return text;

    juce::String result;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (c >= 0xd800 && c <= 0xdbff)
        {
            auto next = p;
            const auto low = next.isEmpty() ? 0 : next.getAndAdvance();
            if (low >= 0xdc00 && low <= 0xdfff)
            {
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                p = next;
            }
            else
            {
                c = 0xfffd;
            }
        }
        else if (c >= 0xdc00 && c <= 0xdfff)
        {
            c = 0xfffd;
        }

        result += juce::String::charToString (c);
    }

    return result;
}

/** Voids every fraction that no integer or tempo reader could convert safely, and joins the
    surrogate pairs of every text. */
void voidUnreadableFractions (juce::var& value)
{
    if (value.isString())
    {
        value = withSurrogatesJoined (value.toString());
        return;
    }

    if (auto* array = value.getArray())
    {
        for (auto& element : *array)
        {
            if (isUnreadableFraction (element))
                element = juce::var();
            else
                voidUnreadableFractions (element);
        }
    }
    else if (auto* object = value.getDynamicObject())
    {
        auto& properties = object->getProperties();

        for (int i = 0; i < properties.size(); ++i)
        {
            auto* property = properties.getVarPointerAt (i);
            if (isUnreadableFraction (*property))
                *property = juce::var();
            else
                voidUnreadableFractions (*property);
        }
    }
}
} // namespace

juce::Result parseJson (const juce::String& text, juce::var& result)
{
    juce::String readable;
    if (! withOverlongIntegersNulled (text, readable))
    {
        result = juce::var();
        return juce::Result::fail ("JSON nests more than " + juce::String (maximumJsonDepth) + " levels deep");
    }

    juce::var parsed;
    const auto outcome = juce::JSON::parse (readable, parsed);

    if (outcome.failed())
    {
        result = juce::var();
        return outcome;
    }

    if (isUnreadableFraction (parsed))
        parsed = juce::var();
    else
        voidUnreadableFractions (parsed);

    result = parsed;
    return outcome;
}

juce::Result parseJsonBytes (const void* data, size_t numBytes, juce::var& result)
{
    const auto* text = static_cast<const char*> (data);
    if (numBytes >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        numBytes -= 3;
    }

    result = juce::var();

    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return juce::Result::fail ("the text is too long");

    if (numBytes > 0 && std::memchr (text, 0, numBytes) != nullptr)
        return juce::Result::fail ("the text holds a zero byte");

    if (! isValidUtf8 (text, numBytes))
        return juce::Result::fail ("the text is not valid UTF-8");

    return parseJson (juce::String::fromUTF8 (text, (int) numBytes), result);
}

juce::var parseJson (const juce::String& text)
{
    juce::var result;
    parseJson (text, result);
    return result;
}
} // namespace orvantis

#include "platform/SafeJson.h"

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

using Text = juce::String::CharPointerType;

enum class Scan
{
    readable,
    changed,
    failed
};

/** Skips a number as JUCE's reader takes it, from its first digit: the whole-number digits,
    then (when a point or exponent follows) the fraction and the exponent. True when it holds
    more than the reader can gather: a whole number beyond `largest` or an exponent longer than
    maximumJsonExponentDigits. */
bool skipNumber (Text& p, juce::uint64 largest) noexcept
{
    bool unreadable = false;
    juce::uint64 whole = 0;

    for (; isDigit (*p); ++p)
    {
        const auto digit = (juce::uint64) (*p - '0');
        if (whole > (largest - digit) / 10)
            unreadable = true;
        else
            whole = whole * 10 + digit;
    }

    if (*p == '.')
        for (++p; isDigit (*p); ++p)
        {
        }

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (*p == '0')
            ++p;

        int digits = 0;
        for (; isDigit (*p); ++p)
            if (++digits > maximumJsonExponentDigits)
                unreadable = true;
    }

    return unreadable;
}

/** Checks the text for what JUCE's reader cannot take; with readsAsNull, every number it cannot
    hold is replaced by null in `result` (left untouched when nothing was). */
Scan scan (const juce::String& text, const JsonLimits& limits, juce::String& result)
{
    bool changed = false;
    int depth = 0;
    auto copiedUpTo = text.getCharPointer();

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            for (++p; ! p.isEmpty() && *p != c; ++p)
                if (*p == '\\' && (++p).isEmpty())
                    break;

            if (! p.isEmpty())
                ++p;
            continue;
        }

        if (c == '[' || c == '{')
        {
            if (++depth > limits.maximumDepth)
                return Scan::failed;
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }

        if (! isDigit (c) && c != '-')
        {
            ++p;
            continue;
        }

        const auto start = p;
        if (c == '-')
        {
            p = (p + 1).findEndOfWhitespace();
            if (! isDigit (*p))
                return Scan::failed; // the reader would take any character for a digit, even the end
        }

        if (skipNumber (p, limits.largestWholeNumber))
        {
            if (limits.outOfRange == JsonLimits::OutOfRange::failsTheText)
                return Scan::failed;

            result.appendCharPointer (copiedUpTo, start);
            result << "null";
            copiedUpTo = p;
            changed = true;
        }
    }

    if (! changed)
        return Scan::readable;

    result.appendCharPointer (copiedUpTo);
    return Scan::changed;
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

juce::Result parseJson (const juce::String& text, juce::var& result, const JsonLimits& limits)
{
    result = juce::var();

    juce::String readable;
    const auto scanned = scan (text, limits, readable);
    if (scanned == Scan::failed)
        return juce::Result::fail ("the text nests more than " + juce::String (limits.maximumDepth)
                                   + " levels deep, has a minus sign before no digit or a number no reader can hold");

    juce::var parsed;
    const auto outcome = juce::JSON::parse (scanned == Scan::changed ? readable : text, parsed);

    if (outcome.failed())
        return outcome;

    if (limits.voidsFractionsBeyondInt)
    {
        if (isUnreadableFraction (parsed))
            parsed = juce::var();
        else
            voidUnreadableFractions (parsed);
    }

    result = parsed;
    return outcome;
}

juce::Result parseJsonBytes (const void* data, size_t numBytes, juce::var& result, const JsonLimits& limits)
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

    return parseJson (juce::String::fromUTF8 (text, (int) numBytes), result, limits);
}

juce::var parseJson (const juce::String& text, const JsonLimits& limits)
{
    juce::var result;
    parseJson (text, result, limits);
    return result;
}

void collectTexts (const juce::var& value, juce::StringArray& texts)
{
    if (auto* array = value.getArray())
        for (const auto& element : *array)
            collectTexts (element, texts);
    else if (auto* object = value.getDynamicObject())
        for (const auto& member : object->getProperties())
            collectTexts (member.value, texts);
    else if (! value.isVoid())
        texts.add (value.toString());
}
} // namespace orvantis

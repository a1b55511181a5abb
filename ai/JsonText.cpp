/*
 * Reads outside data so that callers need few checks of its shape. member and hasMember accept
 * values that are not objects, which lets lookups chain through missing levels, and toInt gives a
 * bounded integer whatever the value's type. parse and decode hand over to shared helpers.
 */
#include "ai/JsonText.h"

#include "platform/Utf8.h"

#include <algorithm>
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
    // Capping after each digit keeps the 64-bit value from overflowing however long the text is. "
    // -12abc" gives -12, and a text with no leading digit gives 0.
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = std::min<juce::int64> (magnitude * 10 + (c - '0'), JsonText::maximumMagnitude);

    return (int) (negative ? -magnitude : magnitude);
}
} // namespace

juce::var JsonText::parse (const juce::String& text)
{
    return orvantis::parseJson (text, orvantis::jsonFromReplies);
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
        // NaN is caught before the cast, as it has no integer value; -2.9 becomes -2 and 3e9
        // becomes 1000000000.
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
    return orvantis::utf8WithInvalidBytesReplaced (data, size);
}

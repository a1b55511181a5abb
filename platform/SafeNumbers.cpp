#include "platform/SafeNumbers.h"

#include <limits>

namespace orvantis
{
namespace
{
// A double's exponent has at most three decimal digits; four leave room for the digits JUCE
// moves between mantissa and exponent.
constexpr int longestUsableExponent = 4;

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}
} // namespace

bool hasOverlongExponent (const char* p, bool& positive, bool& zeroMantissa) noexcept
{
    if (*p == '-' || *p == '+')
        ++p;

    zeroMantissa = true;
    for (; isDigit (*p) || *p == '.'; ++p)
        if (*p >= '1' && *p <= '9')
            zeroMantissa = false;

    if (*p != 'e' && *p != 'E')
        return false;
    ++p;

    positive = *p != '-';
    if (*p == '-' || *p == '+')
        ++p;

    while (*p == '0')
        ++p;

    int digits = 0;
    for (; isDigit (*p); ++p)
        if (++digits > longestUsableExponent)
            return true;

    return false;
}

double readDouble (const juce::String& text) noexcept
{
    const char* p = text.toRawUTF8();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    bool positiveExponent = true, zeroMantissa = true;
    if (! hasOverlongExponent (p, positiveExponent, zeroMantissa))
        return text.getDoubleValue();

    const bool negative = *p == '-';
    if (zeroMantissa || ! positiveExponent)
        return negative ? -0.0 : 0.0;

    const auto infinity = std::numeric_limits<double>::infinity();
    return negative ? -infinity : infinity;
}
} // namespace orvantis

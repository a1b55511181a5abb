#pragma once

#include <juce_core/juce_core.h>

namespace orvantis
{
/** The number at the start of `text`, read as JUCE's String::getDoubleValue() reads it but
    without its undefined corner: JUCE accumulates an exponent's digits in an int, which
    overflows on "1e4444444444". Such an exponent reads as what it means: infinity (with the
    mantissa's sign) when it is positive, zero when it is negative. Text from a project or a
    parameter object goes through here. */
double readDouble (const juce::String& text) noexcept;

/** True when the number token starting at `token` (sign, digits, point, exponent) has an
    exponent of more digits than any double can use; `positive` tells its sign. */
bool hasOverlongExponent (const char* token, bool& positive, bool& zeroMantissa) noexcept;
} // namespace orvantis

#pragma once

#include <juce_core/juce_core.h>

namespace orvantis
{
/** JSON from files a user may have edited by hand (the settings, the receiver presets, a saved
    generation's parameters), read with JUCE's parser but without its one unsafe corner: JUCE
    accumulates an integer's digits in a signed 64-bit number, which overflows on 20 digits.

    A number no reader of ours can hold comes back as void, as if the key held null: an integer
    beyond 64 bits, a number whose exponent has more digits than a double can use (JUCE's
    reader overflows an int on it), and a number with a fraction or exponent that is not finite or lies outside
    the range of a 32-bit integer (converting such a double to an integer is undefined). Every
    getter treats void as "not given" and uses its default, so one absurd value costs only
    itself and the rest of the document survives. Text nested deeper than maximumJsonDepth
    fails, since JUCE's reader recurses once per level. */
juce::Result parseJson (const juce::String& text, juce::var& result);

/** parseJson() of a file's bytes: they must be UTF-8 (a leading byte-order mark is skipped),
    since JUCE's text classes walk past the end of invalid UTF-8. Fails when they are not. */
juce::Result parseJsonBytes (const void* data, size_t numBytes, juce::var& result);

/** parseJson() for callers that only need the value: void when the text is no JSON. */
juce::var parseJson (const juce::String& text);

/** Deepest nesting of arrays and objects parseJson() reads; deeper text fails to parse. */
constexpr int maximumJsonDepth = 256;

/** Largest magnitude of a fractional number that parseJson() keeps. */
constexpr double largestJsonFraction = 2147483647.0;
} // namespace orvantis

#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace orvantis
{
/** JSON from outside (files a user may have edited by hand, a service's reply, a model's answer),
    read with JUCE's parser after one scan for what that parser cannot take safely:
    - it gathers a number's whole-number digits in a signed 64-bit integer without a check, and
      takes whatever follows a minus sign (after white space) as the first of them, even the end
      of the text;
    - it gathers an exponent's digits in an int;
    - it recurses once per level of nesting;
    - it knows quotes of both kinds, so a '"' inside '...' is text, not the start of a string.
    A minus sign before no digit and nesting deeper than the limit always fail; what a number the
    reader cannot hold does depends on the JsonLimits. */
struct JsonLimits
{
    /** What becomes of a number beyond the limits. */
    enum class OutOfRange
    {
        readsAsNull, ///< as if it were null: a getter uses its default and the rest survives
        failsTheText ///< the whole text is no JSON
    };

    int maximumDepth;
    juce::uint64 largestWholeNumber; ///< of the digits before any point or exponent
    OutOfRange outOfRange;
    bool voidsFractionsBeyondInt; ///< a fraction that is not finite or beyond largestJsonFraction
};

/** Longest exponent, leading zeros aside, of a number that is read (the reader's int holds nine). */
constexpr int maximumJsonExponentDigits = 6;

/** Largest magnitude of a fractional number that parseJson() keeps for files. */
constexpr double largestJsonFraction = 2147483647.0;

/** Deepest nesting of arrays and objects that files may use. */
constexpr int maximumJsonDepth = 256;

/** Files a user may have edited (the settings, the receiver presets, a saved generation's
    parameters): one absurd number costs only itself, since every getter treats void as "not
    given"; a fraction that no integer or tempo reader could convert (undefined for such a double)
    reads as void too. */
constexpr JsonLimits jsonFromFiles { maximumJsonDepth, (juce::uint64) std::numeric_limits<juce::int64>::max(),
                                     JsonLimits::OutOfRange::readsAsNull, true };

/** A service's reply or a model's answer: a number longer than any note list or quota needs
    makes the whole text no JSON, and fractions are kept for the reader to bound. */
constexpr JsonLimits jsonFromReplies { 200, 999999999999999999ull, JsonLimits::OutOfRange::failsTheText, false };

juce::Result parseJson (const juce::String& text, juce::var& result, const JsonLimits& limits = jsonFromFiles);

/** parseJson() of a file's bytes: they must be UTF-8 (a leading byte-order mark is skipped),
    since JUCE's text classes walk past the end of invalid UTF-8. Fails when they are not. */
juce::Result parseJsonBytes (const void* data, size_t numBytes, juce::var& result, const JsonLimits& limits = jsonFromFiles);

/** parseJson() for callers that only need the value: void when the text is no JSON. */
juce::var parseJson (const juce::String& text, const JsonLimits& limits = jsonFromFiles);

/** Adds every value of `value` at any depth that is neither an array, an object nor void, as
    text, to `texts` (each element of an array and each member of an object in turn). */
void collectTexts (const juce::var& value, juce::StringArray& texts);
} // namespace orvantis

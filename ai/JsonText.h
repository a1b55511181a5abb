#pragma once

#include <juce_core/juce_core.h>

/** JSON reading for text that comes from outside (a service's reply, a model's answer). */
struct JsonText
{
    /** Deepest nesting of arrays and objects accepted. The framework's parser recurses once per
        level, so a reply of a few megabytes of "[" would otherwise run the thread out of stack. */
    static constexpr int maximumDepth = 200;

    /** Longest whole-number part the framework's reader can take: it gathers the digits in a
        64-bit integer without a check, so a longer one overflows. */
    static constexpr int maximumIntegerDigits = 18;

    /** Longest exponent it can take ("1e123456"); its digits go into a 32-bit integer. */
    static constexpr int maximumExponentDigits = 6;

    /** The parsed value, or void when the text is not JSON, nests deeper than maximumDepth or
        holds a number whose whole-number part is longer than maximumIntegerDigits or whose
        exponent is longer than maximumExponentDigits. */
    static juce::var parse (const juce::String& text);

    /** True when no array or object of the text (outside strings) nests deeper than `depthLimit`
        and no number's whole-number part has more than `digitLimit` digits (nor its exponent more
        than maximumExponentDigits). */
    static bool isSafeToParse (const juce::String& text, int depthLimit, int digitLimit);

    /** The member `name` of an object (void for anything else or a missing member). */
    static juce::var member (const juce::var& object, const char* name);

    /** True when `object` is an object with a member `name`. */
    static bool hasMember (const juce::var& object, const char* name);

    /** A JSON value as an integer the way the note lists read it: a number truncated toward
        zero, a text by its leading integer, a bool as 0 or 1, anything else 0. Values are limited
        to plus or minus `maximumMagnitude`, so sums of two of them never overflow. */
    static int toInt (const juce::var& value);

    static constexpr int maximumMagnitude = 1000000000;

    /** Reply bytes as text: well-formed UTF-8 is kept, every other byte (and a zero byte)
        becomes "?". */
    static juce::String decode (const void* data, size_t size);
};

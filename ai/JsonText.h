#pragma once

#include <juce_core/juce_core.h>

/** JSON reading for text that comes from outside (a service's reply, a model's answer). */
struct JsonText
{
    /** Deepest nesting of arrays and objects accepted. The framework's parser recurses once per
        level, so a reply of a few megabytes of "[" would otherwise run the thread out of stack. */
    static constexpr int maximumDepth = 200;

    /** The parsed value, or void when the text is not JSON or nests deeper than maximumDepth. */
    static juce::var parse (const juce::String& text);

    /** True when no array or object of the text (outside strings) nests deeper than `limit`. */
    static bool nestingWithin (const juce::String& text, int limit);

    /** A JSON value as an integer the way the note lists read it: a number truncated toward
        zero, a text by its leading integer, a bool as 0 or 1, anything else 0. Values are limited
        to plus or minus `maximumMagnitude`, so sums of two of them never overflow. */
    static int toInt (const juce::var& value);

    static constexpr int maximumMagnitude = 1000000000;

    /** Reply bytes as text: UTF-8 when they are valid UTF-8, else each byte above 127 read as "?". */
    static juce::String decode (const void* data, size_t size);
};

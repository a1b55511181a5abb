#pragma once

#include "platform/SafeJson.h"

#include <juce_core/juce_core.h>

/** JSON reading for text that comes from outside (a service's reply, a model's answer). */
struct JsonText
{
    /** Deepest nesting of arrays and objects accepted. The framework's parser recurses once per
        level, so a reply of a few megabytes of "[" would otherwise run the thread out of stack. */
    static constexpr int maximumDepth = orvantis::jsonFromReplies.maximumDepth;

    /** The parsed value, or void when the text is not JSON or holds what the framework's reader
        cannot take safely (see orvantis::parseJson with orvantis::jsonFromReplies). */
    static juce::var parse (const juce::String& text);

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

#pragma once

#include <juce_core/juce_core.h>

/** Reading the settings of the melody variations from the request's parameter object. A number
    may arrive as a number or as text; a value that is missing, of another kind (a boolean, an
    array, an object), not finite or outside the range the setting allows takes the setting's
    default, so a broken parameter object never yields a broken variation. */
class MelodyParameterReader
{
public:
    MelodyParameterReader() = delete;

    /** The numeric setting `key`: a number, or text read as a decimal number from its start
        (text that does not start with a number reads as 0). */
    static double number (const juce::var& values, const juce::Identifier& key, double fallback, double lowest, double highest);

    /** The numeric setting `key` as `number` reads it, limited to lowest..highest instead of
        falling back when it lies outside. */
    static double clampedNumber (const juce::var& values, const juce::Identifier& key, double fallback, double lowest, double highest);

    /** The text setting `key`; a value that is not text gives `fallback`. */
    static juce::String text (const juce::var& values, const juce::Identifier& key, const juce::String& fallback);
};

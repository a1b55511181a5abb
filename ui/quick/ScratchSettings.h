#pragma once

#include <juce_core/juce_core.h>

/** The create overlay's saved choices: integers under "algorithms" / "scratch", "scratch_chord"
    and "scratch_melody" in the settings store. Reading accepts only what the overlay writes (a
    whole number in range; for a switch also true or false), so a hand-edited file of any shape
    gives the default; every change is written and saved at once. */
class ScratchSettings
{
public:
    ScratchSettings() = delete;

    static constexpr const char* tabSection = "scratch";
    static constexpr const char* chordSection = "scratch_chord";
    static constexpr const char* melodySection = "scratch_melody";

    /** The stored value when it is a whole number from `lowest` to `highest`, else `fallback`
        (logged once per read when a value is there but unusable). */
    static int readInt (const juce::String& section, const juce::String& key, int lowest, int highest, int fallback);

    /** A stored 1 or 0 (or true or false); `fallback` for anything else. */
    static bool readSwitch (const juce::String& section, const juce::String& key, bool fallback);

    /** Stores `value` and saves the settings file. */
    static void store (const juce::String& section, const juce::String& key, int value);
};

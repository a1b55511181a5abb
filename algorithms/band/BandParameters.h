#pragma once

#include <juce_core/juce_core.h>

/** Reading the parameter objects of the band arranger and its generators. */
class BandParameters
{
public:
    BandParameters() = delete;

    /** The most bars a band track spans; keeps every tick count of a track far inside 32 bits. */
    static constexpr int maxBars = 256;

    /** The arranger's time grid. */
    static constexpr int ticksPerQuarter = 480;
    static constexpr int ticksPerBar = 4 * ticksPerQuarter;

    /** True when `values` is an object holding the property `key`. */
    static bool has (const juce::var& values, const juce::Identifier& key);

    /** The property as text, or `fallback` when it is absent. */
    static juce::String text (const juce::var& values, const juce::Identifier& key, const juce::String& fallback);

    /** The property as an integer, or `fallback` when it is absent. */
    static int integer (const juce::var& values, const juce::Identifier& key, int fallback);

    /** A bar count as it enters a run: 0 or less stays 0 (the caller's "as long as the input"),
        anything above is kept to 1 to maxBars. */
    static int clampBars (int bars) noexcept;

    /** The dash of the band log lines (U+2014). */
    static juce::String emDash();

    /** Whole bars of `ticksPerBarValue` that cover `endTick`, at least 1 and at most maxBars. */
    static int barsCovering (juce::int64 endTick, juce::int64 ticksPerBarValue) noexcept;
};

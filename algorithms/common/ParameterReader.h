#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** Reading the request's parameter object the way the algorithms take their
    settings: any value may arrive as text or as a number. */
class ParameterReader
{
public:
    ParameterReader() = delete;

    /** True when `values` is an object that has the property `key` (whatever its value). */
    static bool has (const juce::var& values, const juce::Identifier& key);

    /** True when the property exists and is not void. */
    static bool isGiven (const juce::var& values, const juce::Identifier& key);

    /** The value's text form read as a decimal number; text that does not start with a number
        reads as 0. */
    static double leadingNumber (const juce::var& value);

    /** The value's text form read as an integer from its leading digits (leading white space and
        one sign allowed); no digits read as 0. */
    static int leadingInteger (const juce::var& value);

    /** True for the text "true", and for a boolean true (which JSON and the panels may send). */
    static bool isTrue (const juce::var& value);

    /** `value` when it is finite, else `fallback`. */
    static double finiteOr (double value, double fallback) noexcept;

    /** A supplied time span { "startTime", "endTime" } in seconds: both must be present and
        finite; a negative time is taken as 0, and a span that does not end after it starts is
        refused. */
    struct TimeSpan
    {
        double start = 0.0;
        double end = 0.0;
    };
    static std::optional<TimeSpan> timeSpan (const juce::var& element);

    /** One element of a "precomputedChords" array: { "root", "type", "startTime", "endTime" }. */
    struct SuppliedChord
    {
        int root = 0;           ///< as given
        juce::String type;
        double startTime = 0.0; ///< seconds from the loop start at the chord tempo
        double endTime = 0.0;
    };

    /** The elements of `chords` (an array) that carry a usable timeSpan, in array order; an
        element without one would place a chord by garbage times, so it is left out. Anything
        but an array gives no chords. */
    static std::vector<SuppliedChord> suppliedChords (const juce::var& chords);

    /** Seconds at `tempo` as a tick count at `ticksPerQuarter`, truncated and kept inside the
        range a tick can hold; a tempo that is not above 0 counts as 120 BPM. A chord span from the
        parameters ends no later than the longest input an algorithm takes
        (AlgorithmFileIO::maximumInputBars), so a span of a million seconds costs no more than
        the longest phrase. */
    static double ticksPerSecond (double tempo, int ticksPerQuarter) noexcept;
    static int secondsToTicksTruncated (double seconds, double ticksPerSecondValue, int ticksPerQuarter) noexcept;
    static int secondsToTicksRounded (double seconds, double ticksPerSecondValue, int ticksPerQuarter) noexcept;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One generated MIDI clip: the result of one algorithm variant, one language-model answer, one
    arranger track or one test copy of the input. A plain value, copied freely; the generation
    manager keeps the list of them and the saved state writes each field under its own name.
*/
struct Generation
{
    /** Tempo and rate that readers substitute for a stored value of 0 or less. */
    static constexpr double fallbackTempo = 120.0;
    static constexpr double fallbackSampleRate = 44100.0;

    Generation();

    /** A fresh identity: 32 lower-case hexadecimal digits without dashes. */
    static juce::String makeId();

    /** `generationTempo`, or the fallback when it is 0 or less, not a number or outside TimingLimits. */
    double getEffectiveTempo() const noexcept;

    /** `sampleRateHz`, or the fallback when it is 0 or less, not a number or outside TimingLimits. */
    double getEffectiveSampleRate() const noexcept;

    /** True when the loop region covers the whole clip (its end is not after its start). */
    bool playsWholeClip() const noexcept { return ! (loopEndTime > loopStartTime); }

    juce::String id;                 ///< empty until the maker gives it makeId() (or a restored id)
    juce::String filename;           ///< display name, normally ending in ".mid"
    juce::MidiBuffer midi;           ///< the clip; times in samples at sampleRateHz from 0
    juce::String transformationType; ///< what kind of transformation made it
    juce::String algorithmName;      ///< id of the algorithm that made it, for regenerating
    juce::var parameters;            ///< the parameter object it was made with
    bool isFavorite = false;         ///< favourites survive the list's cap
    juce::int64 timestamp = 0;       ///< creation time, milliseconds since 1970
    double generationTempo = 120.0;  ///< tempo (BPM) of midi's sample times
    double sampleRateHz = 44100.0;   ///< sample rate of midi's sample times
    juce::String targetReceiverUuid; ///< receiver it is routed to; empty for the plug-in's own output
    bool isSelectedForPlay = false;  ///< ticked for playing a selection
    double loopStartTime = 0.0;      ///< loop region start, seconds
    double loopEndTime = 0.0;        ///< loop region end, seconds
};

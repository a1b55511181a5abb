#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Tiles the live clips of one destination into the single loop its engine plays.

    The window is the longest clip's loop; every shorter clip repeats within it (rounded to the
    nearest whole number of passes, at least one, the last pass cut by the engine at the window
    end). Clips made at another sample rate are converted to the processor's rate first, so a clip
    restored from a project saved at 48 kHz keeps its timing under a 44.1 kHz host.
*/
class LiveLoopMerger
{
public:
    struct Clip
    {
        const juce::MidiBuffer* midi = nullptr;
        double loopLengthSeconds = 0.0;
        double sampleRate = 0.0;     // rate of the clip's sample times; 0 or less means the processor's
    };

    struct Result
    {
        juce::MidiBuffer midi;
        double windowSeconds = 0.0;  // 0: no clip has a loop, nothing to play
    };

    static Result merge (const std::vector<Clip>& clips, double sampleRate);

    /** Number of passes of a loop of `loopSeconds` in `windowSeconds`: rounded half away from
        zero, at least one. */
    static int repeatsFor (double windowSeconds, double loopSeconds) noexcept;

    /** `source` with every position moved from `fromRate` to `toRate` (rounded); unchanged when
        either rate is unusable or both are equal. */
    static void convertRate (const juce::MidiBuffer& source, double fromRate, double toRate, juce::MidiBuffer& result);
};

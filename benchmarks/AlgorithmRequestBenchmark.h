#pragma once

#include "algorithms/BaseAlgorithm.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

/** Times whole algorithm requests as the request runner makes them: the input is a format-1 file
    at 480 ticks per quarter note with a tempo track (120 BPM, 4/4) and one note track. */
namespace orvantis::benchmarks
{
/** Each iteration runs `algorithm` for `variationCount` variants on `notes` (ticks at 480) with
    `values` and a fixed seed; its result files are removed outside the timed part, so every
    iteration names its files in an empty folder. A failed variant ends the benchmark with its
    error. */
void runAlgorithmRequest (benchmark::State& state,
                          BaseAlgorithm& algorithm,
                          const juce::MidiMessageSequence& notes,
                          const juce::var& values,
                          int variationCount);

/** An empty parameter object, or one with the given properties. */
juce::var parameterObject (std::initializer_list<std::pair<const char*, juce::var>> properties = {});
} // namespace orvantis::benchmarks

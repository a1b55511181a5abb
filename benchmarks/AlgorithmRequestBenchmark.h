#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

/** Times whole algorithm requests as the request runner makes them, file work included: the
    phrase is written as the runner writes its input (a format-1 file with a tempo track at 120 BPM
    and one note track), the algorithm runs on it and every result is read back. The wall time
    ("Time") is what a user waits; run with --load for a machine that streams audio. */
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

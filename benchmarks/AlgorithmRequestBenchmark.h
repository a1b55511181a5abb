#pragma once

#include "algorithms/BaseAlgorithm.h"

#include <benchmark/benchmark.h>

/** Times one request of `algorithm` per iteration on `input` with `parameters` and the
    algorithm's own variant count. Result files go into a folder beside the input that is
    emptied outside the timed part, so every iteration names its files in an empty folder; a
    failed result ends the benchmark with its message. For benchmarks that link the algorithms. */
inline void timeAlgorithmRequests (benchmark::State& state,
                                   BaseAlgorithm& algorithm,
                                   const juce::File& input,
                                   const BaseAlgorithm::Parameters& parameters)
{
    const auto results = input.getParentDirectory().getChildFile ("results");

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        const auto produced = algorithm.process (input, results, parameters, algorithm.getExpectedVariantCount());

        for (const auto& result : produced)
            if (! result.success)
                state.SkipWithError (result.errorMessage.toRawUTF8());

        benchmark::DoNotOptimize (produced.data());
    }
}

#include "algorithms/bass/AcidBassAlgorithm.h"
#include "algorithms/bass/BassFromChordAlgorithm.h"
#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"
#include "algorithms/bass/ShrinkExpandAlgorithm.h"

#include "BenchmarkPhrases.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace
{
/** One request of `algorithm` with its default parameters and variant count. Result files are
    removed outside the timed part, so every iteration names its files in an empty folder. */
void runRequest (benchmark::State& state, std::unique_ptr<BaseAlgorithm> algorithm)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bass-benchmark");
    folder.createDirectory();
    const auto input = orvantis::benchmarks::writeEightBarChordPhrase (folder);
    const auto results = folder.getChildFile ("results");

    BaseAlgorithm::Parameters parameters;
    parameters.values = juce::var (new juce::DynamicObject());
    parameters.seed = 0x5eed;

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        const auto produced = algorithm->process (input, results, parameters, algorithm->getExpectedVariantCount());

        for (const auto& result : produced)
            if (! result.success)
                state.SkipWithError (result.errorMessage.toRawUTF8());

        benchmark::DoNotOptimize (produced.data());
    }

    folder.deleteRecursively();
}

void shrinkExpandRequest (benchmark::State& state) { runRequest (state, std::make_unique<ShrinkExpandAlgorithm>()); }
void bassFromChordRequest (benchmark::State& state) { runRequest (state, std::make_unique<BassFromChordAlgorithm>()); }
void chordMelodyShuffleRequest (benchmark::State& state) { runRequest (state, std::make_unique<ChordMelodyShuffleAlgorithm>()); }
void acidBassRequest (benchmark::State& state) { runRequest (state, std::make_unique<AcidBassAlgorithm>()); }
} // namespace

BENCHMARK (shrinkExpandRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (bassFromChordRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (chordMelodyShuffleRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (acidBassRequest)->Unit (benchmark::kMillisecond);

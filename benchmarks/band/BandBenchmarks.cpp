#include "algorithms/band/ArrangerAlgorithm.h"

#include "BenchmarkPhrases.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
/** One arrangement of the eight-bar phrase. Result files are removed outside the timed part. */
void arrange (benchmark::State& state, const char* structure)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("band-benchmark");
    folder.createDirectory();
    const auto input = orvantis::benchmarks::writeEightBarChordPhrase (folder);
    const auto results = folder.getChildFile ("results");

    auto* object = new juce::DynamicObject();
    object->setProperty ("structure", structure);
    object->setProperty ("numBars", 8);
    object->setProperty ("loopDurationSeconds", 16.0);

    BaseAlgorithm::Parameters parameters;
    parameters.values = juce::var (object);
    parameters.seed = 0x5eed;
    ArrangerAlgorithm arranger;

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        const auto produced = arranger.process (input, results, parameters, 1);

        if (produced.size() != 5)
            state.SkipWithError ("the arrangement did not give five tracks");

        benchmark::DoNotOptimize (produced.data());
    }

    folder.deleteRecursively();
}

/** The motif search on a long dropped phrase: 4000 notes that never repeat exactly. */
void motifSearchOfALongPhrase (benchmark::State& state)
{
    std::vector<MidiAlgorithms::NoteEvent> notes;
    for (int i = 0; i < 4000; ++i)
        notes.push_back ({ 48 + (i * 7 + i / 5) % 24, i * 120, 100, 90, 0 });

    for (auto _ : state)
        benchmark::DoNotOptimize (MotifExtractorAlgorithm::extractMotifs (notes, 1, 1000, 480).size());
}

void loopArrangement (benchmark::State& state) { arrange (state, "Loop"); }
void songArrangement (benchmark::State& state) { arrange (state, "Song"); }
} // namespace

// Targets: a loop under 50 ms, a ten-phase song under 300 ms.
BENCHMARK (motifSearchOfALongPhrase)->Unit (benchmark::kMillisecond);
BENCHMARK (loopArrangement)->Unit (benchmark::kMillisecond);
BENCHMARK (songArrangement)->Unit (benchmark::kMillisecond);

#include "AllocationCounter.h"
#include "transcriber/AudioTranscriber.h"
#include "transcriber/BasicPitchCNN.h"
#include "transcriber/Features.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
std::vector<float> featureFrame()
{
    std::vector<float> frame (BasicPitchCNN::inputSize);
    std::uint32_t x = 7;
    for (auto& value : frame)
    {
        x = 1664525u * x + 1013904223u;
        value = (float) (x >> 8) / 16777216.0f;
    }
    return frame;
}

/** One frame through the network: the whole per-frame cost of the convolution stage. */
void BM_FrameInference (benchmark::State& state)
{
    BasicPitchCNN network;
    const auto input = featureFrame();
    std::vector<float> contours (264), notes (88), onsets (88);

    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const orvantis::bench::ScopedAllocationCount count;
        network.frameInference (input, contours, notes, onsets);
        benchmark::DoNotOptimize (onsets.data());
        allocations += count.count();
    }

    if (allocations != 0)
        state.SkipWithError ("frameInference allocated");
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_FrameInference)->Unit (benchmark::kMicrosecond);

/** One window of audio through the feature model, reported per second of audio. */
void BM_FeatureModelWindow (benchmark::State& state)
{
    Features features;
    std::vector<float> window ((size_t) Features::windowSamples);
    for (size_t n = 0; n < window.size(); ++n)
        window[n] = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 440.0 * (double) n / Features::sampleRate);
    std::vector<float> output;

    for (auto _ : state)
    {
        if (! features.computeFeatures (window, output))
            state.SkipWithError ("the feature model refused the window");
        benchmark::DoNotOptimize (output.data());
    }

    // Seconds of audio analysed per second of one core.
    const double windowSeconds = (double) Features::windowSamples / Features::sampleRate;
    state.counters["audio_seconds_per_second"] = benchmark::Counter (windowSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_FeatureModelWindow)->Unit (benchmark::kMillisecond);

/** Building the whole transcriber from the embedded models: what every master instance adds to its
    construction. */
void BM_BuildTranscriber (benchmark::State& state)
{
    for (auto _ : state)
    {
        AudioTranscriber transcriber;
        benchmark::DoNotOptimize (&transcriber);
    }
}
BENCHMARK (BM_BuildTranscriber)->Unit (benchmark::kMillisecond);
} // namespace

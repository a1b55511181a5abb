#include "AllocationCounter.h"
#include "core/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// One host block of the main processor with a few incoming notes. The audio thread must not
// touch the heap: the allocation count is reported and any allocation fails the benchmark.
void processBlockOfMainProcessor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OrvantisAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    std::uint64_t allocations = 0;

    for (auto _ : state)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 400);

        orvantis::bench::ScopedAllocationCount count;
        processor.processBlock (audio, midi);
        allocations += count.count();
    }

    state.counters["allocations"] = (double) allocations;
    if (allocations != 0)
        state.SkipWithError ("processBlock allocated on the audio thread");

    processor.releaseResources();
}
} // namespace

BENCHMARK (processBlockOfMainProcessor);

// The Band tab's request for one click: its parameter object from the six choices and a loop
// region with its chord lane. The click waits for it on the message thread, so it must stay far
// below a frame (10 ms).

#include "ui/quick/BandRequest.h"
#include "ui/quick/BandTrackRouting.h"

#include <benchmark/benchmark.h>

namespace
{
/** A loop of `bars` bars at 120 BPM with a chord on every half bar, starting inside a longer take. */
AlgorithmInput loopWithChords (int bars)
{
    AlgorithmInput input;
    input.hasPianoRoll = true;
    input.loopStart = 2.0;
    input.loopEnd = 2.0 + bars * 2.0;
    input.tempo = 120.0;
    for (int i = 0; i < bars * 2 + 4; ++i)
        input.chords.push_back ({ i % 12, i % 2 == 0 ? "Major" : "Min7", i * 1.0, i * 1.0 + 1.0 });
    return input;
}

void bandRequestBuild (benchmark::State& state)
{
    const auto input = loopWithChords ((int) state.range (0));
    BandRequest::Choices choices;
    choices.structure = 1;
    for (auto _ : state)
    {
        auto request = BandRequest::build (choices, input, 120.0, 120.0);
        benchmark::DoNotOptimize (request.parameters.getDynamicObject());
    }
}

void bandTrackRouting (benchmark::State& state)
{
    juce::Array<SharedReceiverRegistry::ReceiverInfo> receivers;
    for (const auto* name : { "Keys", "Lead Synth", "Percussion", "Sub Bass", "Strings" })
        receivers.add ({ receivers.size(), "uuid-" + juce::String (receivers.size()), name });
    const juce::StringArray tracks { "Band: Original", "Band: Melody", "Band: Bass", "Band: Motif", "Band: Drums" };
    for (auto _ : state)
        for (const auto& track : tracks)
            benchmark::DoNotOptimize (BandTrackRouting::receiverFor (track, receivers));
}
} // namespace

BENCHMARK (bandRequestBuild)->Arg (4)->Arg (64)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (bandTrackRouting)->Unit (benchmark::kMicrosecond);

// Every registered algorithm on the densest inputs within the bar cap, one request of one
// variant as the Generate button sends it: each must be back within 2 s in Release.
#include "algorithms/AlgorithmManager.h"
#include "algorithms/BuiltInAlgorithms.h"
#include "helpers/LongInputs.h"

#include <benchmark/benchmark.h>

namespace
{
namespace longinputs = orvantis::test::longinputs;

constexpr double limitSeconds = 2.0;

enum class LongInput
{
    chordOnEverySixteenth,
    everyKeyHeld
};

/** The input's file in the run's own temporary folder, written on first use. */
juce::File fileOf (LongInput input)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("long-inputs");
    const auto file = folder.getChildFile (input == LongInput::everyKeyHeld ? "every-key-held.mid" : "chord-on-every-sixteenth.mid");

    if (! file.existsAsFile())
    {
        folder.createDirectory();
        longinputs::write (input == LongInput::everyKeyHeld ? longinputs::everyKeyHeld() : longinputs::chordOnEverySixteenth(), file);
    }

    return file;
}

void runOnLongInput (benchmark::State& state, const juce::String& id, LongInput longInput)
{
    const auto input = fileOf (longInput);
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);
    auto* algorithm = manager.find (id);
    const auto results = input.getSiblingFile ("results");
    BaseAlgorithm::Parameters parameters;
    parameters.seed = 0x5eed;
    double slowest = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto produced = algorithm->process (input, results, parameters, 1);
        slowest = std::max (slowest, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);

        for (const auto& result : produced)
            if (! result.success)
                state.SkipWithError (result.errorMessage.toRawUTF8());
    }

    state.counters["slowest s"] = slowest;
    state.counters["within 2 s"] = slowest < limitSeconds ? 1.0 : 0.0;
}

/** One benchmark per algorithm and input (the chord input: 512 000 events over 4000 bars; every
    key held: 128 notes over 3685 bars at 12529 ticks per quarter). */
int registerLongInputBenchmarks()
{
    const std::pair<const char*, LongInput> inputs[] {
        { "chordOnEverySixteenth4000Bars", LongInput::chordOnEverySixteenth },
        { "everyKeyHeld3685Bars", LongInput::everyKeyHeld },
    };

    for (const auto& [name, input] : inputs)
        for (const auto& id : getBuiltInAlgorithmIds())
            benchmark::RegisterBenchmark ((id + "/" + name).toRawUTF8(),
                                          [id, input = input] (benchmark::State& state) { runOnLongInput (state, id, input); })
                ->Unit (benchmark::kMillisecond)
                ->Iterations (1);

    return 0;
}

[[maybe_unused]] const int registered = registerLongInputBenchmarks();
} // namespace

// Every registered algorithm on the densest inputs within the bar cap, and on a sparse one across
// all of it, one request of one variant as the Generate button sends it: each must be back within
// 2 s in Release.
#include "algorithms/band/ArrangerAlgorithm.h"
#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "helpers/LongInputs.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
namespace longinputs = orvantis::test::longinputs;

constexpr double limitSeconds = 2.0;

enum class LongInput
{
    chordOnEverySixteenth,
    everyKeyHeld,
    chordOnEverySixteenthForASong,
    everyKeyHeldForASong,
    chordsHeldFarApart
};

/** 300 triads far apart across the bar cap, the last at bar 4090, each held until bar 4095, at 7
    ticks per quarter (a sixteenth is one tick there): few notes, but every chord sounds on over
    all that follow, which once made the steady bass lines grow with chords times span. */
juce::MidiFile chordsHeldFarApart()
{
    constexpr int chords = 300, ticksPerQuarter = 7;
    constexpr double bar = 4.0 * ticksPerQuarter, lastStart = 4090.0 * bar, end = 4095.0 * bar;
    juce::MidiMessageSequence track;

    for (int i = 0; i < chords; ++i)
    {
        const auto start = std::floor (lastStart * i / (chords - 1));
        const auto root = 48 + (i * 7) % 12;

        for (const auto interval : { 0, 4, 7 })
            track.addEvent (juce::MidiMessage::noteOn (1, root + interval, (juce::uint8) 90), start);
        for (const auto interval : { 0, 4, 7 })
            track.addEvent (juce::MidiMessage::noteOff (1, root + interval), end);
    }

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    return midi;
}

juce::String fileNameOf (LongInput input)
{
    switch (input)
    {
    case LongInput::chordOnEverySixteenth:
        return "chord-on-every-sixteenth.mid";
    case LongInput::everyKeyHeld:
        return "every-key-held.mid";
    case LongInput::chordOnEverySixteenthForASong:
        return "chord-on-every-sixteenth-song.mid";
    case LongInput::everyKeyHeldForASong:
        return "every-key-held-song.mid";
    case LongInput::chordsHeldFarApart:
        return "chords-held-far-apart.mid";
    }
    return {};
}

juce::MidiFile midiOf (LongInput input)
{
    constexpr auto songBars = ArrangerAlgorithm::maximumSongInputBars;

    switch (input)
    {
    case LongInput::chordOnEverySixteenth:
        return longinputs::chordOnEverySixteenth();
    case LongInput::everyKeyHeld:
        return longinputs::everyKeyHeld();
    case LongInput::chordOnEverySixteenthForASong:
        return longinputs::chordOnEverySixteenth (songBars);
    case LongInput::everyKeyHeldForASong:
        return longinputs::everyKeyHeld (songBars);
    case LongInput::chordsHeldFarApart:
        return chordsHeldFarApart();
    }
    return {};
}

/** The input's file in the run's own temporary folder, written on first use. */
juce::File fileOf (LongInput input)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("long-inputs");
    const auto file = folder.getChildFile (fileNameOf (input));

    if (! file.existsAsFile())
    {
        folder.createDirectory();
        longinputs::write (midiOf (input), file);
    }

    return file;
}

void runOnLongInput (benchmark::State& state, const juce::String& id, LongInput longInput, const juce::var& values)
{
    const auto input = fileOf (longInput);
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);
    auto* algorithm = manager.find (id);
    const auto results = input.getSiblingFile ("results");
    BaseAlgorithm::Parameters parameters;
    parameters.values = values;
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
    key held: 128 notes over 3685 bars at 12529 ticks per quarter; chords held far apart: 900
    notes over 4095 bars), and the arranger's song. */
int registerLongInputBenchmarks()
{
    const std::pair<const char*, LongInput> inputs[] {
        { "chordOnEverySixteenth4000Bars", LongInput::chordOnEverySixteenth },
        { "everyKeyHeld3685Bars", LongInput::everyKeyHeld },
        { "chordsHeldFarApart4095Bars", LongInput::chordsHeldFarApart },
    };

    auto* song = new juce::DynamicObject();
    song->setProperty ("structure", "Song");
    const juce::var songValues (song);

    for (const auto& [name, input] : inputs)
        for (const auto& id : getBuiltInAlgorithmIds())
            benchmark::RegisterBenchmark ((id + "/" + name).toRawUTF8(),
                                          [id, input = input] (benchmark::State& state) { runOnLongInput (state, id, input, {}); })
                ->Unit (benchmark::kMillisecond)
                ->Iterations (1);

    // The arranger's song plays the phrase in ten phases, each with its parts made afresh: its
    // densest inputs are as long as a song takes (a longer one is refused at once).
    const std::pair<const char*, LongInput> songInputs[] {
        { "chordOnEverySixteenth256Bars", LongInput::chordOnEverySixteenthForASong },
        { "everyKeyHeld256Bars", LongInput::everyKeyHeldForASong },
    };

    for (const auto& [name, input] : songInputs)
        benchmark::RegisterBenchmark ((juce::String ("arrangerSong/") + name).toRawUTF8(),
                                      [input = input, songValues] (benchmark::State& state)
                                      { runOnLongInput (state, "arranger", input, songValues); })
            ->Unit (benchmark::kMillisecond)
            ->Iterations (1);

    return 0;
}

[[maybe_unused]] const int registered = registerLongInputBenchmarks();
} // namespace

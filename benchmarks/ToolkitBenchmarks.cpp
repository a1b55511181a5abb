#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/toolkit/MusicTheory.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int ticksPerBar = 4 * ticksPerQuarter;

/** A four-voice progression struck every half bar under a melody of eighths: 16 notes a bar,
    so 8 bars hold 128 notes and 64 bars 1024. */
std::vector<MidiAlgorithms::NoteEvent> phrase (int bars)
{
    static constexpr std::array<std::array<int, 4>, 4> chords { { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 } } };
    static constexpr std::array<int, 8> melody { 72, 74, 76, 79, 77, 76, 74, 72 };
    std::vector<MidiAlgorithms::NoteEvent> notes;

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto& chord = chords[(size_t) (bar % 4)];
        for (int half = 0; half < 2; ++half)
            for (auto pitch : chord)
                notes.push_back ({ pitch, bar * ticksPerBar + half * 2 * ticksPerQuarter, 2 * ticksPerQuarter - 30, 90, 0 });

        for (int eighth = 0; eighth < 8; ++eighth)
            notes.push_back ({ melody[(size_t) eighth] + (bar % 4 == 1 ? -3 : 0), bar * ticksPerBar + eighth * ticksPerQuarter / 2, ticksPerQuarter / 2 - 20, 100, 0 });
    }

    return notes;
}

void chordDetection (benchmark::State& state)
{
    const auto bars = (int) state.range (0);
    const auto notes = phrase (bars);

    for (auto _ : state)
        benchmark::DoNotOptimize (MidiAlgorithms::ChordDetector::detect (notes, ticksPerQuarter, bars * ticksPerBar));

    state.SetComplexityN ((benchmark::IterationCount) notes.size());
    state.counters["notes"] = (double) notes.size();
}

void keyDetection (benchmark::State& state)
{
    const auto notes = phrase ((int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (MidiAlgorithms::MusicTheory::detectKeyKS (notes, ticksPerQuarter));

    state.SetComplexityN ((benchmark::IterationCount) notes.size());
    state.counters["notes"] = (double) notes.size();
}

void midiConversionRoundTrip (benchmark::State& state)
{
    MidiAlgorithms::MidiPattern pattern;
    pattern.notes = phrase ((int) state.range (0));
    pattern.lengthTicks = (int) state.range (0) * ticksPerBar;
    const auto sequence = MidiAlgorithms::MidiConverter::toJuce (pattern);

    for (auto _ : state)
        benchmark::DoNotOptimize (MidiAlgorithms::MidiConverter::toJuce (MidiAlgorithms::MidiConverter::fromJuce (sequence, ticksPerQuarter)));

    state.SetComplexityN ((benchmark::IterationCount) pattern.notes.size());
}

/** A note left open in a phrase of two billion ticks at one tick per quarter (hundreds of millions
    of bars): its end is found without walking every bar. */
void openNoteInAHugePhrase (benchmark::State& state)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 2000000000.0);

    for (auto _ : state)
        benchmark::DoNotOptimize (MidiAlgorithms::MidiConverter::fromJuce (sequence, 1));
}
} // namespace

// 8 bars (128 notes) and 64 bars (1024 notes) are the sizes a user waits on; the doubling series
// up to 512 bars shows how the cost grows with the number of notes.
BENCHMARK (chordDetection)->Arg (8)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (keyDetection)->Arg (8)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (chordDetection)->Name ("chordDetectionGrowth")->RangeMultiplier (2)->Range (8, 512)->Complexity (benchmark::oNLogN)->Unit (benchmark::kMicrosecond);
BENCHMARK (keyDetection)->Name ("keyDetectionGrowth")->RangeMultiplier (2)->Range (8, 512)->Complexity (benchmark::oN)->Unit (benchmark::kMicrosecond);
BENCHMARK (midiConversionRoundTrip)->Arg (8)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (openNoteInAHugePhrase)->Unit (benchmark::kMicrosecond);

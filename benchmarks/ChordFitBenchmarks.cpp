/*
 * Times the mapping of a melody onto a chord reference, once per mapping mode. Melody and
 * reference are built before the timed loop, so only the mapping and the release of its result are
 * measured.
 */
#include "ui/quick/ChordFitMapping.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int bars = 8;

/** Eight bars of sixteenth notes, a controller on every beat. */
juce::MidiMessageSequence eightBarMelody()
{
    juce::MidiMessageSequence melody;
    for (int i = 0; i < bars * 16; ++i)
    {
        // A step is 480 / 4 = 120 ticks and a note lasts 96, so each ends before the next begins.
        const auto tick = i * ticksPerQuarter / 4.0;
        // Steps of 7 modulo 24 visit all 24 pitches from 60 to 83 before one repeats.
        const auto pitch = 60 + (i * 7) % 24;
        melody.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), tick);
        melody.addEvent (juce::MidiMessage::noteOff (1, pitch), tick + ticksPerQuarter / 5.0);
        if (i % 4 == 0)
            melody.addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), tick);
    }
    melody.updateMatchedPairs();
    return melody;
}

/** A four-bar progression of four-note chords, one a bar, repeating under the melody. */
ChordFit::ChordData fourBarReference()
{
    ChordFit::ChordData data;
    const int chords[4][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 } };
    for (int bar = 0; bar < 4; ++bar)
    {
        ChordFit::ChordInfo chord;
        chord.rootPitch = chords[bar][0];
        chord.notes.assign (std::begin (chords[bar]), std::end (chords[bar]));
        chord.startTick = bar * 4 * ticksPerQuarter;
        chord.lengthTicks = 4 * ticksPerQuarter;
        data.chords.push_back (chord);
    }
    // 16 quarters are 7680 ticks, half the melody's 15360, so its second half lies past the
    // reference's end.
    data.totalLengthTicks = 16 * ticksPerQuarter;
    return data;
}

/** One Generate's mapping of eight bars (128 notes) onto a four-bar reference. */
void chordFitEightBars (benchmark::State& state)
{
    const auto melody = eightBarMelody();
    const auto reference = fourBarReference();
    // Argument 0 picks nearestNote, any other rootOnly; the label set below names the mode in the
    // report.
    const auto mode = state.range (0) == 0 ? ChordFit::MappingMode::nearestNote : ChordFit::MappingMode::rootOnly;

    for (auto _ : state)
    {
        auto mapped = ChordFit::applyChordFit (melody, ticksPerQuarter, reference, mode);
        benchmark::DoNotOptimize (mapped.getNumEvents());
    }
    // 128 note-ons, 128 note-offs and 32 controllers: 288 events.
    state.counters["events"] = melody.getNumEvents();
    state.SetLabel (ChordFit::logName (mode));
}
} // namespace

BENCHMARK (chordFitEightBars)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

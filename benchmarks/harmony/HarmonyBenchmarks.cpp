/*
 * Times chord and melody generation from fixed settings. Three benchmarks build an eight-bar
 * sequence and hand it, with a newly constructed algorithm, to the shared request runner. The two
 * from-scratch ones take no input notes and call a static generate function directly in their
 * timed loop. Both sequence builders add their note pairs first, then sort and match them.
 */
#include "AlgorithmRequestBenchmark.h"
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"
#include "algorithms/harmony/ChordFromScratchGenerator.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "algorithms/harmony/MelodyFromScratchGenerator.h"

namespace
{
using orvantis::benchmarks::parameterObject;

// Times are in ticks, 1920 to a bar. The note-off repeats the channel and pitch of the note-on,
// which lets updateMatchedPairs join the two.
void addNote (juce::MidiMessageSequence& notes, int pitch, int start, int length)
{
    notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), start);
    notes.addEvent (juce::MidiMessage::noteOff (1, pitch), start + length);
}

// Call it after the last addNote: matching looks forward from each note-on, so it needs the
// complete sequence in time order.
juce::MidiMessageSequence finished (juce::MidiMessageSequence notes)
{
    notes.sort();
    notes.updateMatchedPairs();
    return notes;
}

/** Eight bars of four-voice block chords, the input chord-to-melody meets most. */
juce::MidiMessageSequence eightBarChords()
{
    const int voicings[8][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 },
                                 { 48, 60, 64, 67 }, { 40, 55, 59, 64 }, { 41, 53, 57, 60 }, { 43, 50, 55, 59 } };
    juce::MidiMessageSequence notes;

    // Chords stop 20 ticks before the next bar: the 60 of bar 0 ends at 1900 and is struck again
    // at 1920, without overlap.
    for (int bar = 0; bar < 8; ++bar)
        for (auto pitch : voicings[bar])
            addNote (notes, pitch, bar * 1920, 1900);

    return finished (notes);
}

/** Eight bars of a melody in eighths and quarters, the input the chord generator harmonises. */
juce::MidiMessageSequence eightBarMelody()
{
    const int line[] { 60, 62, 64, 67, 69, 67, 64, 62, 65, 64, 62, 60, 59, 62, 67, 72 };
    juce::MidiMessageSequence notes;

    for (int i = 0, tick = 0; tick < 8 * 1920; ++i)
    {
        // Lengths run 240, 240, 480, so a bar holds six notes. The loop ends exactly at tick 15360
        // after 48 notes, three passes through the 16 pitches.
        const auto length = i % 3 == 2 ? 480 : 240;
        addNote (notes, line[i % 16], tick, length);
        tick += length;
    }

    return finished (notes);
}

void chordGenRequest (benchmark::State& state)
{
    ChordGeneratorAlgorithm algorithm;
    orvantis::benchmarks::runAlgorithmRequest (state, algorithm, eightBarMelody(),
                                               parameterObject ({ { "rhythmPattern", "Block Chords" }, { "complexity", "7th (4)" } }), 1);
}

void chord2MelodyPatternRequest (benchmark::State& state)
{
    Chord2MelodyAlgorithm algorithm;
    orvantis::benchmarks::runAlgorithmRequest (state, algorithm, eightBarChords(), parameterObject ({ { "phrasing", "Natural" } }), 1);
}

void chord2MelodyGeneratedRequest (benchmark::State& state)
{
    Chord2MelodyAlgorithm algorithm;
    orvantis::benchmarks::runAlgorithmRequest (state, algorithm, eightBarChords(), parameterObject ({ { "source", "Random" } }), 1);
}

void chordFromScratchEightBars (benchmark::State& state)
{
    // Created before the timed loop, so seeding is not measured; the fixed seed gives each call of
    // this function the same starting state.
    juce::Random random (42);

    for (auto _ : state)
    {
        auto buffer = ChordFromScratchGenerator::generate (9, ChordMarkovLibrary::minor, MusicGenre::Techno, ChordMarkovLibrary::dark,
                                                           8, "Mixed", "9th", 124.0, 48000.0, random, "Techno", true);
        benchmark::DoNotOptimize (buffer.getNumEvents());
    }
}

void melodyFromScratchEightBars (benchmark::State& state)
{
    juce::Random random (42);

    for (auto _ : state)
    {
        auto buffer = MelodyFromScratchGenerator::generate (9, "Dorian", "Short", "Tight", 8, 124.0, 48000.0, random);
        benchmark::DoNotOptimize (buffer.getNumEvents());
    }
}
} // namespace

BENCHMARK (chordGenRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (chord2MelodyPatternRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (chord2MelodyGeneratedRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (chordFromScratchEightBars)->Unit (benchmark::kMicrosecond);
BENCHMARK (melodyFromScratchEightBars)->Unit (benchmark::kMicrosecond);

/*
 * Times four bass algorithms on one fixed eight-bar chord phrase, so their figures can be compared
 * on equal input. Each registered function just picks an algorithm type; the shared template
 * creates that algorithm, builds the phrase and hands both to the common request runner.
 */
#include "AlgorithmRequestBenchmark.h"
#include "algorithms/bass/AcidBassAlgorithm.h"
#include "algorithms/bass/BassFromChordAlgorithm.h"
#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"
#include "algorithms/bass/ShrinkExpandAlgorithm.h"

namespace
{
/** An eight-bar phrase of four-voice block chords at 480 ticks per quarter note. */
juce::MidiMessageSequence eightBarChordPhrase()
{
    const int chords[8][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 },
                               { 48, 60, 64, 67 }, { 40, 55, 59, 64 }, { 41, 53, 57, 60 }, { 43, 50, 55, 59 } };
    juce::MidiMessageSequence notes;

    for (int bar = 0; bar < 8; ++bar)
        for (auto pitch : chords[bar])
        {
            // A bar is 4 * 480 = 1920 ticks. Bar 3 starts at 5760 and its notes end at 7660, 20
            // ticks before bar 4, so a pitch held over from one chord to the next (60 in the first
            // two) is released before it is struck again.
            notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), bar * 1920);
            notes.addEvent (juce::MidiMessage::noteOff (1, pitch), bar * 1920 + 1900);
        }

    notes.sort();
    // Pairing looks forward from each note-on for its note-off, so the events must already be in
    // time order.
    notes.updateMatchedPairs();
    return notes;
}

/** One request of the algorithm with its default parameters and variant count. */
template <typename Algorithm> void defaultRequest (benchmark::State& state)
{
    Algorithm algorithm;
    orvantis::benchmarks::runAlgorithmRequest (state, algorithm, eightBarChordPhrase(), orvantis::benchmarks::parameterObject(),
                                               algorithm.getExpectedVariantCount());
}

void shrinkExpandRequest (benchmark::State& state)
{
    defaultRequest<ShrinkExpandAlgorithm> (state);
}
void bassFromChordRequest (benchmark::State& state)
{
    defaultRequest<BassFromChordAlgorithm> (state);
}
void chordMelodyShuffleRequest (benchmark::State& state)
{
    defaultRequest<ChordMelodyShuffleAlgorithm> (state);
}
void acidBassRequest (benchmark::State& state)
{
    defaultRequest<AcidBassAlgorithm> (state);
}
} // namespace

BENCHMARK (shrinkExpandRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (bassFromChordRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (chordMelodyShuffleRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (acidBassRequest)->Unit (benchmark::kMillisecond);

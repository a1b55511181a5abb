/*
 * Times two melody variation algorithms, each once with no parameters set and once with two
 * explicit values. The four benchmark functions differ only in algorithm type and parameter
 * object; one template constructs the algorithm, builds the same eight-bar melody and passes both
 * to the shared request runner.
 */
#include "AlgorithmRequestBenchmark.h"
#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"
#include "algorithms/melody/MelodyVariationYAlgorithm.h"

namespace
{
using orvantis::benchmarks::parameterObject;

/** An eight-bar melody of quarter and eighth notes, five a bar, at 480 ticks per quarter note. */
juce::MidiMessageSequence eightBarMelody()
{
    const int pitches[] = { 60, 62, 64, 65, 67, 69, 67, 65, 64, 62, 64, 67, 72, 71, 69, 67 };
    const int starts[] = { 0, 480, 720, 960, 1440 };
    // Each note ends before the next begins: the first stops at 460, 20 ticks ahead of 480, and
    // the last at 1800, 120 before the bar line.
    const int lengths[] = { 460, 220, 220, 460, 360 };
    juce::MidiMessageSequence notes;

    for (int bar = 0; bar < 8; ++bar)
        for (int i = 0; i < 5; ++i)
        {
            // Five notes a bar step through 16 pitches, so the bars start at different points: bar
            // 1 at index 5 (69), bar 3 at index 15 (67), whose second note wraps to index 0 (60).
            const auto pitch = pitches[(bar * 5 + i) % 16];
            const auto start = bar * 1920 + starts[i];
            notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) (80 + 5 * (i % 3))), start);
            notes.addEvent (juce::MidiMessage::noteOff (1, pitch), start + lengths[i]);
        }

    notes.sort();
    notes.updateMatchedPairs();
    return notes;
}

/** Three variants of one request, as the panels ask by default. */
template <typename Algorithm> void threeVariants (benchmark::State& state, const juce::var& values)
{
    Algorithm algorithm;
    orvantis::benchmarks::runAlgorithmRequest (state, algorithm, eightBarMelody(), values, 3);
}

void markovRequest (benchmark::State& state)
{
    threeVariants<MelodyVariationMarkovAlgorithm> (state, parameterObject());
}

void markovThinnedRequest (benchmark::State& state)
{
    threeVariants<MelodyVariationMarkovAlgorithm> (state, parameterObject ({ { "variation", 100 }, { "density", 30 } }));
}

void variationYRequest (benchmark::State& state)
{
    threeVariants<MelodyVariationYAlgorithm> (state, parameterObject());
}

void variationYStrongLooseRequest (benchmark::State& state)
{
    threeVariants<MelodyVariationYAlgorithm> (state, parameterObject ({ { "intensity", 90 }, { "rhythm", "Loose" } }));
}
} // namespace

BENCHMARK (markovRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (markovThinnedRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (variationYRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (variationYStrongLooseRequest)->Unit (benchmark::kMillisecond);

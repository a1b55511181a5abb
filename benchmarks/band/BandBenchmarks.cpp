#include "AlgorithmRequestBenchmark.h"
#include "algorithms/band/ArrangerAlgorithm.h"

namespace
{
/** An eight-bar loop of seventh chords (I vi IV V twice, one bar each) at 480 ticks per quarter
    note. */
juce::MidiMessageSequence eightBarLoop()
{
    const int roots[] = { 48, 45, 41, 43 };
    const int minorSeventh[] = { 0, 3, 7, 10 }, majorSeventh[] = { 0, 4, 7, 11 };
    juce::MidiMessageSequence notes;

    for (int bar = 0; bar < 8; ++bar)
    {
        const auto root = roots[bar % 4];
        const auto* shape = root == 45 ? minorSeventh : majorSeventh;

        for (int voice = 0; voice < 4; ++voice)
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, root + 12 + shape[voice], (juce::uint8) 90), bar * 1920);
            notes.addEvent (juce::MidiMessage::noteOff (1, root + 12 + shape[voice]), bar * 1920 + 1900);
        }
    }

    notes.updateMatchedPairs();
    return notes;
}

/** One arrangement of the eight-bar loop, as the Band tab asks for it; every track must succeed. */
void arrange (benchmark::State& state, const char* structure)
{
    ArrangerAlgorithm arranger;
    const auto values =
        orvantis::benchmarks::parameterObject ({ { "structure", structure }, { "numBars", 8 }, { "loopDurationSeconds", 16.0 } });
    orvantis::benchmarks::runAlgorithmRequest (state, arranger, eightBarLoop(), values, 1);
}

/** The motif search on a long dropped phrase: 4000 notes that never repeat exactly. */
void motifSearchOfALongPhrase (benchmark::State& state)
{
    std::vector<MidiAlgorithms::NoteEvent> notes;
    for (int i = 0; i < 4000; ++i)
        notes.push_back ({ 48 + (i * 7 + i / 5) % 24, i * 120, 100, 90, 0 });

    for (auto _ : state)
        benchmark::DoNotOptimize (MotifExtractorAlgorithm::extractMotifs (notes, 1, 1000, 480).size());
}

void loopArrangement (benchmark::State& state)
{
    arrange (state, "Loop");
}
void songArrangement (benchmark::State& state)
{
    arrange (state, "Song");
}
} // namespace

// Targets: a loop under 50 ms, a ten-phase song under 300 ms.
BENCHMARK (motifSearchOfALongPhrase)->Unit (benchmark::kMillisecond);
BENCHMARK (loopArrangement)->Unit (benchmark::kMillisecond);
BENCHMARK (songArrangement)->Unit (benchmark::kMillisecond);

#include "algorithms/band/ArrangerAlgorithm.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
/** An eight-bar loop of seventh chords (I vi IV V twice, one bar each) at 480 ticks per quarter
    note, written as the request runner writes its input: a tempo track and a note track. */
juce::File writeEightBarLoop (const juce::File& folder)
{
    const int roots[] = { 48, 45, 41, 43 };
    const int minorSeventh[] = { 0, 3, 7, 10 }, majorSeventh[] = { 0, 4, 7, 11 };

    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);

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

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempo);
    midi.addTrack (notes);

    auto file = folder.getChildFile ("band_input_bench.mid");
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

/** One arrangement of the eight-bar phrase. Result files are removed outside the timed part. */
void arrange (benchmark::State& state, const char* structure)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("band-benchmark");
    folder.createDirectory();
    const auto input = writeEightBarLoop (folder);
    const auto results = folder.getChildFile ("results");

    auto* object = new juce::DynamicObject();
    object->setProperty ("structure", structure);
    object->setProperty ("numBars", 8);
    object->setProperty ("loopDurationSeconds", 16.0);

    BaseAlgorithm::Parameters parameters;
    parameters.values = juce::var (object);
    parameters.seed = 0x5eed;
    ArrangerAlgorithm arranger;

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        const auto produced = arranger.process (input, results, parameters, 1);

        if (produced.size() != 5)
            state.SkipWithError ("the arrangement did not give five tracks");

        benchmark::DoNotOptimize (produced.data());
    }

    folder.deleteRecursively();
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

void loopArrangement (benchmark::State& state) { arrange (state, "Loop"); }
void songArrangement (benchmark::State& state) { arrange (state, "Song"); }
} // namespace

// Targets: a loop under 50 ms, a ten-phase song under 300 ms.
BENCHMARK (motifSearchOfALongPhrase)->Unit (benchmark::kMillisecond);
BENCHMARK (loopArrangement)->Unit (benchmark::kMillisecond);
BENCHMARK (songArrangement)->Unit (benchmark::kMillisecond);

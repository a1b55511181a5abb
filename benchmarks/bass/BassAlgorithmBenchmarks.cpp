#include "algorithms/bass/AcidBassAlgorithm.h"
#include "algorithms/bass/BassFromChordAlgorithm.h"
#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"
#include "algorithms/bass/ShrinkExpandAlgorithm.h"

#include "AlgorithmRequestBenchmark.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace
{
/** An eight-bar phrase of four-voice block chords at 480 ticks per quarter note, as the request
    runner writes it: a tempo track and a note track. */
juce::File writeEightBarChordPhrase (const juce::File& folder)
{
    const int chords[8][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 },
                               { 48, 60, 64, 67 }, { 40, 55, 59, 64 }, { 41, 53, 57, 60 }, { 43, 50, 55, 59 } };

    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

    for (int bar = 0; bar < 8; ++bar)
        for (auto pitch : chords[bar])
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), bar * 1920);
            notes.addEvent (juce::MidiMessage::noteOff (1, pitch), bar * 1920 + 1900);
        }

    notes.sort();
    notes.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempo);
    midi.addTrack (notes);

    auto file = folder.getChildFile ("orvantis_input_bench.mid");
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

/** One request of `algorithm` with its default parameters and variant count. Result files are
    removed outside the timed part, so every iteration names its files in an empty folder. */
void runRequest (benchmark::State& state, std::unique_ptr<BaseAlgorithm> algorithm)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bass-benchmark");
    folder.createDirectory();
    const auto input = writeEightBarChordPhrase (folder);

    BaseAlgorithm::Parameters parameters;
    parameters.values = juce::var (new juce::DynamicObject());
    parameters.seed = 0x5eed;

    timeAlgorithmRequests (state, *algorithm, input, parameters);
    folder.deleteRecursively();
}

void shrinkExpandRequest (benchmark::State& state) { runRequest (state, std::make_unique<ShrinkExpandAlgorithm>()); }
void bassFromChordRequest (benchmark::State& state) { runRequest (state, std::make_unique<BassFromChordAlgorithm>()); }
void chordMelodyShuffleRequest (benchmark::State& state) { runRequest (state, std::make_unique<ChordMelodyShuffleAlgorithm>()); }
void acidBassRequest (benchmark::State& state) { runRequest (state, std::make_unique<AcidBassAlgorithm>()); }
} // namespace

BENCHMARK (shrinkExpandRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (bassFromChordRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (chordMelodyShuffleRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (acidBassRequest)->Unit (benchmark::kMillisecond);

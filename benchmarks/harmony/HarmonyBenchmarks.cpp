#include "algorithms/harmony/Chord2MelodyAlgorithm.h"
#include "algorithms/harmony/ChordFromScratchGenerator.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "algorithms/harmony/MelodyFromScratchGenerator.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace
{
struct TickNote
{
    int pitch, start, length;
};

/** An eight-bar input as the request runner writes it (480 ticks a quarter note, a tempo track
    and a note track): either a melody of eighth and quarter notes or four-voice block chords. */
juce::File writeEightBarPhrase (const juce::File& folder, bool chords)
{
    std::vector<TickNote> notes;

    if (chords)
    {
        const int voicings[8][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 },
                                     { 48, 60, 64, 67 }, { 40, 55, 59, 64 }, { 41, 53, 57, 60 }, { 43, 50, 55, 59 } };
        for (int bar = 0; bar < 8; ++bar)
            for (auto pitch : voicings[bar])
                notes.push_back ({ pitch, bar * 1920, 1900 });
    }
    else
    {
        const int line[] { 60, 62, 64, 67, 69, 67, 64, 62, 65, 64, 62, 60, 59, 62, 67, 72 };
        int tick = 0;
        for (int i = 0; tick < 8 * 1920; ++i)
        {
            const auto length = i % 3 == 2 ? 480 : 240;
            notes.push_back ({ line[i % 16], tick, length });
            tick += length;
        }
    }

    juce::MidiMessageSequence tempo, track;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

    for (const auto& note : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note.pitch, (juce::uint8) 90), note.start);
        track.addEvent (juce::MidiMessage::noteOff (1, note.pitch), note.start + note.length);
    }

    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempo);
    midi.addTrack (track);

    auto file = folder.getChildFile (chords ? "orvantis_chords_bench.mid" : "orvantis_melody_bench.mid");
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

/** One request of `algorithm` with one variant on an eight-bar input. Result files are removed
    outside the timed part, so every iteration names its files in an empty folder. */
void runRequest (benchmark::State& state, std::unique_ptr<BaseAlgorithm> algorithm, bool chordInput, juce::var values)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("harmony-benchmark");
    folder.createDirectory();
    const auto input = writeEightBarPhrase (folder, chordInput);
    const auto results = folder.getChildFile ("results");

    BaseAlgorithm::Parameters parameters;
    parameters.values = values;

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        const auto produced = algorithm->process (input, results, parameters, algorithm->getExpectedVariantCount());

        for (const auto& result : produced)
            if (! result.success)
                state.SkipWithError (result.errorMessage.toRawUTF8());

        benchmark::DoNotOptimize (produced.data());
    }

    folder.deleteRecursively();
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* values = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        values->setProperty (name, value);
    return juce::var (values);
}

void chordGenRequest (benchmark::State& state)
{
    runRequest (state, std::make_unique<ChordGeneratorAlgorithm>(), false, object ({ { "rhythmPattern", "Block Chords" }, { "complexity", "7th (4)" } }));
}

void chord2MelodyPatternRequest (benchmark::State& state)
{
    runRequest (state, std::make_unique<Chord2MelodyAlgorithm>(), true, object ({ { "phrasing", "Natural" } }));
}

void chord2MelodyGeneratedRequest (benchmark::State& state)
{
    runRequest (state, std::make_unique<Chord2MelodyAlgorithm>(), true, object ({ { "source", "Random" } }));
}

void chordFromScratchEightBars (benchmark::State& state)
{
    juce::Random random (42);

    for (auto _ : state)
    {
        auto buffer = ChordFromScratchGenerator::generate (9, ChordMarkovLibrary::minor, DrumPatternLibrary::Techno, ChordMarkovLibrary::dark,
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

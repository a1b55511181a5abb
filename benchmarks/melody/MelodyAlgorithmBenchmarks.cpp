#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"
#include "algorithms/melody/MelodyVariationYAlgorithm.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace
{
/** An eight-bar melody of quarter and eighth notes, five a bar, at 480 ticks per quarter note, as
    the request runner writes it: a tempo track and a note track. */
juce::File writeEightBarMelody (const juce::File& folder)
{
    const int pitches[] = { 60, 62, 64, 65, 67, 69, 67, 65, 64, 62, 64, 67, 72, 71, 69, 67 };
    const int starts[] = { 0, 480, 720, 960, 1440 };
    const int lengths[] = { 460, 220, 220, 460, 360 };

    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

    for (int bar = 0; bar < 8; ++bar)
        for (int i = 0; i < 5; ++i)
        {
            const auto pitch = pitches[(bar * 5 + i) % 16];
            const auto start = bar * 1920 + starts[i];
            notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) (80 + 5 * (i % 3))), start);
            notes.addEvent (juce::MidiMessage::noteOff (1, pitch), start + lengths[i]);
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

/** One request of `algorithm` for three variants with `values`. Result files are removed outside
    the timed part, so every iteration names its files in an empty folder. */
void runRequest (benchmark::State& state, std::unique_ptr<BaseAlgorithm> algorithm, const juce::var& values)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("melody-benchmark");
    folder.createDirectory();
    const auto input = writeEightBarMelody (folder);
    const auto results = folder.getChildFile ("results");

    BaseAlgorithm::Parameters parameters;
    parameters.values = values;
    parameters.seed = 0x5eed;

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        const auto produced = algorithm->process (input, results, parameters, 3);

        for (const auto& result : produced)
            if (! result.success)
                state.SkipWithError (result.errorMessage.toRawUTF8());

        benchmark::DoNotOptimize (produced.data());
    }

    folder.deleteRecursively();
}

juce::var settings (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        object->setProperty (name, value);
    return juce::var (object);
}

void markovRequest (benchmark::State& state)
{
    runRequest (state, std::make_unique<MelodyVariationMarkovAlgorithm>(), settings ({}));
}

void markovThinnedRequest (benchmark::State& state)
{
    runRequest (state, std::make_unique<MelodyVariationMarkovAlgorithm>(), settings ({ { "variation", 100 }, { "density", 30 } }));
}

void variationYRequest (benchmark::State& state)
{
    runRequest (state, std::make_unique<MelodyVariationYAlgorithm>(), settings ({}));
}

void variationYStrongLooseRequest (benchmark::State& state)
{
    runRequest (state, std::make_unique<MelodyVariationYAlgorithm>(), settings ({ { "intensity", 90 }, { "rhythm", "Loose" } }));
}
} // namespace

BENCHMARK (markovRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (markovThinnedRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (variationYRequest)->Unit (benchmark::kMillisecond);
BENCHMARK (variationYStrongLooseRequest)->Unit (benchmark::kMillisecond);

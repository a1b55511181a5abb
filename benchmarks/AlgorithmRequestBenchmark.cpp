#include "AlgorithmRequestBenchmark.h"

namespace orvantis::benchmarks
{
namespace
{
juce::File writeInput (const juce::File& folder, const juce::MidiMessageSequence& notes)
{
    juce::MidiMessageSequence tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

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
} // namespace

void runAlgorithmRequest (benchmark::State& state,
                          BaseAlgorithm& algorithm,
                          const juce::MidiMessageSequence& notes,
                          const juce::var& values,
                          int variationCount)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("algorithm-benchmark");
    folder.createDirectory();
    const auto input = writeInput (folder, notes);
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

        const auto produced = algorithm.process (input, results, parameters, variationCount);

        for (const auto& result : produced)
            if (! result.success)
                state.SkipWithError (result.errorMessage.toRawUTF8());

        benchmark::DoNotOptimize (produced.data());
    }

    folder.deleteRecursively();
}

juce::var parameterObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}
} // namespace orvantis::benchmarks

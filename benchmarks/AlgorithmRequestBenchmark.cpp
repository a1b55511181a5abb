#include "AlgorithmRequestBenchmark.h"
#include "core/engines/AlgorithmMidiFiles.h"

#include <cmath>

namespace orvantis::benchmarks
{
namespace
{
constexpr double tempo = 120.0;
constexpr double sampleRate = 44100.0;
constexpr double ticksPerQuarter = 480.0;

/** The notes as the recording engine holds a phrase: sample times at the processor's rate. */
juce::MidiBuffer asRecordedPhrase (const juce::MidiMessageSequence& notes)
{
    juce::MidiBuffer phrase;

    for (const auto* holder : notes)
    {
        const auto seconds = holder->message.getTimeStamp() / ticksPerQuarter * 60.0 / tempo;
        phrase.addEvent (holder->message, (int) std::lround (seconds * sampleRate));
    }

    return phrase;
}
} // namespace

void runAlgorithmRequest (benchmark::State& state,
                          BaseAlgorithm& algorithm,
                          const juce::MidiMessageSequence& notes,
                          const juce::var& values,
                          int variationCount)
{
    const auto results = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("algorithm-benchmark");
    const auto phrase = asRecordedPhrase (notes);
    const AlgorithmMidiFiles::Timing timing { tempo, tempo, sampleRate };

    BaseAlgorithm::Parameters parameters;
    parameters.values = values;
    parameters.seed = 0x5eed;

    for (auto _ : state)
    {
        state.PauseTiming();
        results.deleteRecursively();
        results.createDirectory();
        state.ResumeTiming();

        // What the request runner does with every file it touches: write the input, run, read
        // each result back and remove the input (its pause between results is a wait by design).
        const juce::File input (AlgorithmMidiFiles::createTempMidiFile (phrase, 0.0, timing));
        const auto produced = algorithm.process (input, results, parameters, variationCount);

        for (const auto& result : produced)
        {
            if (! result.success)
                state.SkipWithError (result.errorMessage.toRawUTF8());
            else
                benchmark::DoNotOptimize (AlgorithmMidiFiles::loadMidiFile (result.outputFile, tempo, sampleRate).midi.data.size());
        }

        input.deleteFile();
        benchmark::DoNotOptimize (produced.data());
    }

    results.deleteRecursively();
}

juce::var parameterObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();

    for (const auto& [name, value] : properties)
        object->setProperty (name, value);

    return juce::var (object);
}
} // namespace orvantis::benchmarks

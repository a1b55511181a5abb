#pragma once

#include "algorithms/AlgorithmManager.h"
#include "core/AlgorithmRequestRunner.h"
#include "core/GenerationManager.h"
#include "core/RecordingEngine.h"
#include "helpers/MidiFixtures.h"

#include <atomic>
#include <memory>

namespace orvantis::test
{
/** A processor's worth of members for an AlgorithmRequestRunner: the registry of algorithms (empty
    until the test fills it), the generation list, the recording engine and the two rates a
    request reads. Needs the core engines linked. */
struct RequestRunnerHarness
{
    RequestRunnerHarness();

    /** Runs one request on `input` to its completion on the message loop, waiting at most
        `timeoutMs`, and returns the generations it delivered. */
    juce::Array<Generation> runRequest (const juce::Array<juce::String>& ids,
                                        const juce::var& params,
                                        const juce::MidiBuffer& input,
                                        int timeoutMs);

    std::unique_ptr<AlgorithmManager> algorithms = std::make_unique<AlgorithmManager>();
    GenerationManager generations;
    RecordingEngine recording;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> hostTempo { 120.0 };
    std::unique_ptr<AlgorithmRequestRunner> runner; ///< declared last: it goes before what it reads
};

/** The harness with the real registry of algorithms and a take recorded at 120 BPM. */
struct BuiltInRequestHarness : RequestRunnerHarness
{
    BuiltInRequestHarness();

    /** Runs one request on `notes` as a phrase recorded at 120 BPM and 44.1 kHz. */
    juce::Array<Generation> run (const juce::Array<juce::String>& ids, const juce::var& params, const std::vector<FixtureNote>& notes);
};

/** A panel's parameter object: "loopDurationSeconds" and the given properties. */
juce::var makeRequestParams (double loopDurationSeconds, std::initializer_list<std::pair<const char*, juce::var>> properties);

/** Expects `generations` to be the results of `algorithmId` in order, named `filenames` with the
    transformation types `types`, each holding notes and looping over `loopSeconds` with no event
    after the loop's end at `sampleRate`. */
void expectNamedGenerations (const juce::Array<Generation>& generations,
                             const juce::String& algorithmId,
                             const juce::StringArray& types,
                             const juce::StringArray& filenames,
                             double loopSeconds,
                             double sampleRate);
} // namespace orvantis::test

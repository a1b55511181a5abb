#pragma once

#include "algorithms/registry/AlgorithmManager.h"
#include "core/engines/AlgorithmRequestRunner.h"
#include "core/engines/GenerationManager.h"
#include "core/engines/RecordingEngine.h"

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

    /** Runs one request on `input` to its completion on the message loop and returns the
        generations it delivered. */
    juce::Array<Generation> runRequest (const juce::Array<juce::String>& ids,
                                        const juce::var& params,
                                        const juce::MidiBuffer& input);

    std::unique_ptr<AlgorithmManager> algorithms = std::make_unique<AlgorithmManager>();
    GenerationManager generations;
    RecordingEngine recording;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> hostTempo { 120.0 };
    std::unique_ptr<AlgorithmRequestRunner> runner; ///< declared last: it goes before what it reads
};
} // namespace orvantis::test

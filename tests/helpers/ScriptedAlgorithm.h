#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "helpers/MidiFixtures.h"

#include <atomic>
#include <functional>

namespace orvantis::test
{
/** An algorithm whose run the test writes: register it under any id in an AlgorithmManager to
    drive the request runner with known result files. Needs the algorithms library linked. */
class ScriptedAlgorithm : public BaseAlgorithm
{
public:
    using Script = std::function<std::vector<Result> (const juce::File& input, const juce::File& outputDir,
                                                      const Parameters& params, int variationCount)>;

    ScriptedAlgorithm (juce::String algorithmId, juce::String fileTag, Script script);

    juce::String getName() const override { return id; }
    juce::String getDisplayName() const override { return id; }
    juce::String getFileTag() const override { return tag; }
    juce::String getInfoText() const override { return {}; }
    int getExpectedVariantCount() const override { return 1; }

    std::vector<Result> process (const juce::File& inputMidiFile, const juce::File& outputDir,
                                 const Parameters& params, int variationCount) override;

    /** Runs so far, and the most that were inside process() at one time. */
    std::atomic<int> runs { 0 };
    std::atomic<int> mostConcurrentRuns { 0 };

    /** A successful result: `notes` written as a 480-tick file at 120 BPM into `outputDir`. */
    static Result writeResult (const juce::File& input, const juce::File& outputDir, const juce::String& tag,
                               const juce::String& label, const std::vector<FixtureNote>& notes);

    /** A failed result with `message`. */
    static Result failedResult (const juce::String& label, const juce::String& message);

private:
    juce::String id, tag;
    Script run;
    std::atomic<int> inside { 0 };
};
} // namespace orvantis::test

/*
 * Stands in for a real algorithm by handing each process() call to a function the test supplied,
 * while atomic counters record how many calls finished and how many overlapped. The static helpers
 * build the Result values such a function can return.
 */
#include "helpers/ScriptedAlgorithm.h"

namespace orvantis::test
{
ScriptedAlgorithm::ScriptedAlgorithm (juce::String algorithmId, juce::String fileTag, Script script)
    : id (std::move (algorithmId)),
      tag (std::move (fileTag)),
      run (std::move (script))
{
}

std::vector<BaseAlgorithm::Result> ScriptedAlgorithm::process (const juce::File& inputMidiFile, const juce::File& outputDir,
                                                               const Parameters& params, int variationCount)
{
    const auto now = ++inside;
    // A failed exchange reloads `most`, so the loop ends once this count is stored or another
    // thread has stored one at least as high.
    for (auto most = mostConcurrentRuns.load(); now > most && ! mostConcurrentRuns.compare_exchange_weak (most, now);)
    {
    }

    // An empty script gives no results, yet the run still counts.
    auto results = run != nullptr ? run (inputMidiFile, outputDir, params, variationCount) : std::vector<Result>();
    // Counted after the script returns, so a rise in `runs` means a script has finished.
    ++runs;
    --inside;
    return results;
}

BaseAlgorithm::Result ScriptedAlgorithm::writeResult (const juce::File& input, const juce::File& outputDir, const juce::String& tag,
                                                      const juce::String& label, const std::vector<FixtureNote>& notes)
{
    Result result;
    result.variantLabel = label;
    const auto file = createOutputFile (outputDir, input.getFileName(), tag, label);
    result.outputFile = file.getFullPathName();
    result.success = writeMidiFile (file, notes, 120.0, 480);
    return result;
}

BaseAlgorithm::Result ScriptedAlgorithm::failedResult (const juce::String& label, const juce::String& message)
{
    Result result;
    result.variantLabel = label;
    result.errorMessage = message;
    return result;
}
} // namespace orvantis::test

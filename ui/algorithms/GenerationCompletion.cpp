/*
 * Passes a request's results on to the processor after filling in missing receivers from the
 * list's last generation.
 */
#include "ui/algorithms/GenerationCompletion.h"

#include "core/engines/GenerationTiming.h"
#include "core/processor/PluginProcessor.h"

void GenerationCompletion::inheritReceiver (juce::Array<Generation>& results, const GenerationManager& manager)
{
    const auto& existing = manager.getGenerations();
    // An empty list and a last generation without a receiver both end here with empty text, and
    // the results stay as they are.
    const auto receiver = existing.isEmpty() ? juce::String() : existing.getReference (existing.size() - 1).targetReceiverUuid;
    if (receiver.isEmpty())
        return;

    for (auto& result : results)
        if (result.targetReceiverUuid.isEmpty())
            result.targetReceiverUuid = receiver;
}

double GenerationCompletion::armLoopLength (const Generation& generation)
{
    return GenerationTiming::armLoopLengthSeconds (generation);
}

bool GenerationCompletion::addAndArm (juce::Array<Generation> results, OrvantisAudioProcessor& processor)
{
    // Done before the results join the list, while its last entry is still an earlier generation.
    inheritReceiver (results, processor.getGenerationManager());
    return processor.addAndArmGenerations (results);
}

#include "ui/algorithms/GenerationCompletion.h"

#include "core/PluginProcessor.h"

namespace
{
constexpr double fallbackLoopSeconds = 4.0;
}

void GenerationCompletion::inheritReceiver (juce::Array<Generation>& results, const GenerationManager& manager)
{
    const auto& existing = manager.getGenerations();
    const auto receiver = existing.isEmpty() ? juce::String() : existing.getReference (existing.size() - 1).targetReceiverUuid;
    if (receiver.isEmpty())
        return;

    for (auto& result : results)
        if (result.targetReceiverUuid.isEmpty())
            result.targetReceiverUuid = receiver;
}

double GenerationCompletion::armLoopLength (const Generation& generation)
{
    if (! (generation.loopEndTime > 0.0))
        return fallbackLoopSeconds;

    const auto length = generation.loopEndTime - generation.loopStartTime;
    return length > 0.0 ? length : fallbackLoopSeconds;
}

bool GenerationCompletion::addAndArm (juce::Array<Generation> results, OrvantisAudioProcessor& processor)
{
    auto& manager = processor.generationManager;
    inheritReceiver (results, manager);
    manager.addGenerations (results);

    if (results.isEmpty())
        return false;

    if (const auto* first = manager.findGeneration (results.getReference (0).id))
    {
        const auto slot = first->targetReceiverUuid.isEmpty() ? -1 : processor.receiverRegistry.getSlotForUuid (first->targetReceiverUuid);
        processor.armGenerationForSync (first->midi, first->generationTempo, armLoopLength (*first), first->id, slot);
    }

    return true;
}

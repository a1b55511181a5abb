#include "ui/quick/BandTrackRequest.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"

namespace
{
void logRefusal (const juce::String& reason)
{
    OVLogger::getInstance()->logInfo ("ArrangerPanel::regenerateTrack: " + reason);
}
} // namespace

juce::String BandTrackRequest::trackTypeOf (const juce::String& transformationType)
{
    const juce::String marker ("Band: ");
    const auto at = transformationType.indexOfIgnoreCase (marker);
    if (at < 0)
        return {};
    return transformationType.substring (at + marker.length()).trim();
}

std::optional<BandTrackRequest> BandTrackRequest::forGeneration (OrvantisAudioProcessor& processor, const juce::String& generationId)
{
    const auto* generation = processor.getGenerationManager().findGeneration (generationId);
    if (generation == nullptr)
    {
        logRefusal ("generation not found: " + generationId.substring (0, 8));
        return std::nullopt;
    }

    const auto trackType = trackTypeOf (generation->transformationType);
    if (trackType.isEmpty() || trackType == "Original")
    {
        logRefusal ("cannot regen Original or unknown track type");
        return std::nullopt;
    }

    auto take = processor.copyMasterTake();
    if (take.getNumEvents() == 0)
    {
        logRefusal ("no recorded MIDI available");
        return std::nullopt;
    }

    return BandTrackRequest { trackType, generation->parameters.clone(), generationId, std::move (take) };
}

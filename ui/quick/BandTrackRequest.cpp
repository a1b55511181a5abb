/*
 * Gathers what a band-track rerun needs into one self-contained value. forGeneration looks up the
 * generation, checks its track name, cuts the input from the master take and copies the results
 * into the request; toRun later hands those copies to the arranger. The checks run in that order,
 * and the first that fails logs its reason and yields no request.
 */
#include "ui/quick/BandTrackRequest.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"

namespace
{
void logRefusal (const juce::String& reason)
{
    OVLogger::getInstance()->logInfo ("ArrangerPanel::regenerateTrack: " + reason);
}

/** The parameters with the input's length as "loopDurationSeconds": a stored project may hold
    none, or one that is no length. */
juce::var withInputLength (const juce::var& parameters, double inputSeconds)
{
    // The clone keeps the stored generation's own parameters unchanged when the length is set
    // below.
    auto copy = parameters.isObject() ? parameters.clone() : juce::var (new juce::DynamicObject());
    if (auto* object = copy.getDynamicObject())
        object->setProperty ("loopDurationSeconds", inputSeconds);
    return copy;
}
} // namespace

juce::String BandTrackRequest::trackTypeOf (const juce::String& transformationType)
{
    // "Band: Bass" has the marker at 0, so the text from 6 on, "Bass", is returned.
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

    const auto take = processor.copyMasterTake();
    // Read once, so that the cut, its length in seconds and the request's timing all use the same
    // rate.
    const auto sampleRate = processor.getUsableSampleRate();
    auto input = BandTrackRegeneration::inputFromTake (take, sampleRate, generation->parameters);
    const auto inputSeconds = BandTrackRegeneration::inputSecondsOf (generation->parameters, input, sampleRate);
    // The negated comparison also refuses a length that is NaN, which a plain "<= 0.0" would let
    // through.
    if (input.getNumEvents() == 0 || ! (inputSeconds > 0.0))
    {
        logRefusal ("no recorded MIDI available");
        return std::nullopt;
    }

    BandTrackRequest request;
    request.trackType = trackType;
    request.parameters = withInputLength (generation->parameters, inputSeconds);
    request.generationId = generationId;
    request.input = std::move (input);
    request.inputSeconds = inputSeconds;
    request.timing.recordingTempo = processor.getRecordingTempo();
    request.timing.hostTempo = processor.getUsableHostTempo();
    request.timing.sampleRate = sampleRate;
    return request;
}

BandTrackRegeneration::Request BandTrackRequest::toRun() const
{
    // Copies rather than moves, so the request stays whole and can be run again.
    return { trackType, parameters, input, inputSeconds, timing };
}

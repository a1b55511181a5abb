/*
 * Tracks a playback position in two steps. `follow` polls the processor, keeps the last position
 * in `progress` and tells whether it changed. `paintProgress` reads the processor again at paint
 * time for a fresher position, but shows nothing while the kept one is outside 0 to 1, so polling
 * has to come first.
 */
#include "ui/views/PianoRollPlayhead.h"

#include "core/processor/PluginProcessor.h"
#include "ui/views/PianoRollModel.h"
#include "ui/views/ProcessorPlayback.h"

#include <cmath>

namespace
{
constexpr float playheadEpsilon = 0.001f;
} // namespace

bool PianoRollPlayhead::follow (const OrvantisAudioProcessor& processor)
{
    const bool active = generationView ? ProcessorPlayback::isGenerationPlaybackActive (processor)
                                       : ProcessorPlayback::isMasterPlaying (processor);
    if (! active)
    {
        if (progress < 0.0f)
            return false;

        progress = -1.0f;
        return true;
    }

    float now = 0.0f;
    if (! generationView)
        now = ProcessorPlayback::masterProgress (processor);
    else if (generationId.isNotEmpty())
        now = processor.getLiveProgressForGenId (generationId);
    else
        now = ProcessorPlayback::armedOrParallelProgress (processor);

    // A generation without a known position sits at the left edge, since a negative value would
    // count as stopped.
    if (generationView && now < 0.0f)
        now = 0.0f;

    // `progress` stays put on a small step, so slow movement adds up until it passes the
    // threshold.
    if (std::abs (now - progress) <= playheadEpsilon)
        return false;

    progress = now;
    return true;
}

float PianoRollPlayhead::paintProgress (const OrvantisAudioProcessor* processor, const PianoRollModel& model) const
{
    if (! (progress >= 0.0f && progress <= 1.0f))
        return -1.0f;

    auto painted = progress;
    if (processor == nullptr)
        return painted;

    if (! generationView)
        painted = ProcessorPlayback::isMasterPlaying (*processor) ? juce::jmin (1.0f, ProcessorPlayback::masterProgress (*processor)) : -1.0f;

    const auto length = model.getLengthSeconds();
    if (generationView && length > 0.0)
    {
        auto time = generationId.isNotEmpty() ? processor->getLivePlaybackTimeForGenId (generationId)
                                              : processor->getCurrentPlaybackTimeSeconds();
        if (time >= 0.0)
        {
            // Folds a time past the loop's length back into it: in a clip of 8 s with the loop at
            // 2 to 6, 5 s becomes 1 s and paints at 3 / 8 = 0.375.
            if (model.getLoopEnd() - model.getLoopStart() > 0.001)
                time = std::fmod (time, model.getLoopEnd() - model.getLoopStart());
            painted = (float) juce::jlimit (0.0, 1.0, (model.getLoopStart() + time) / length);
        }
    }
    else if (! generationView && ProcessorPlayback::isMasterLooping (*processor) && length > 0.0)
    {
        painted = (float) ((ProcessorPlayback::masterLoopPositionSeconds (*processor) + model.getLoopStart()) / length);
    }

    return painted;
}

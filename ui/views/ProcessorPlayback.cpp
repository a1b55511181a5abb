/*
 * Answers playback questions by reducing the processor to a master engine state or a snapshot and
 * asking that. The overloads taking the processor pass their reading to the overload that decides,
 * so both forms follow the same rule. Tempo and sample rate are read directly, with a substitute
 * for values that are not positive.
 */
#include "ui/views/ProcessorPlayback.h"

#include "core/processor/PluginProcessor.h"

namespace
{
// Shared by the progress and the loop position, so that both are taken with the same offset.
constexpr int masterBlocksBehind = 5;
constexpr double fallbackTempo = 120.0;

// Returns the state by value, so the flags a query combines come from one reading.
PlaybackEngine::State masterState (const OrvantisAudioProcessor& processor)
{
    return processor.getMasterEngine().getState();
}
} // namespace

bool ProcessorPlayback::isMasterPlaying (const OrvantisAudioProcessor& processor)
{
    return isMasterPlaying (masterState (processor));
}

bool ProcessorPlayback::isMasterPlaying (const PlaybackEngine::State& master)
{
    return master.playing;
}

bool ProcessorPlayback::isMasterLooping (const OrvantisAudioProcessor& processor)
{
    return isMasterLooping (masterState (processor));
}

bool ProcessorPlayback::isMasterLooping (const PlaybackEngine::State& master)
{
    return master.playing && master.looping;
}

float ProcessorPlayback::masterProgress (const OrvantisAudioProcessor& processor)
{
    return masterProgress (masterState (processor));
}

float ProcessorPlayback::masterProgress (const PlaybackEngine::State& master)
{
    return master.progress (masterBlocksBehind);
}

double ProcessorPlayback::masterLoopPositionSeconds (const OrvantisAudioProcessor& processor)
{
    return masterLoopPositionSeconds (masterState (processor));
}

double ProcessorPlayback::masterLoopPositionSeconds (const PlaybackEngine::State& master)
{
    return master.positionSeconds (masterBlocksBehind);
}

bool ProcessorPlayback::isGenerationPlaybackActive (const OrvantisAudioProcessor& processor)
{
    return isGenerationPlaybackActive (processor.getPlaybackSnapshot());
}

bool ProcessorPlayback::isGenerationPlaybackActive (const PlaybackSnapshot& snapshot)
{
    return snapshot.isGenerationPlaybackActive();
}

float ProcessorPlayback::armedOrParallelProgress (const OrvantisAudioProcessor& processor)
{
    return armedOrParallelProgress (processor.getPlaybackSnapshot());
}

float ProcessorPlayback::armedOrParallelProgress (const PlaybackSnapshot& snapshot)
{
    return snapshot.generationProgress();
}

double ProcessorPlayback::recordedSeconds (const OrvantisAudioProcessor& processor)
{
    // The recorder's part only: the rest of a snapshot would ask the stream engines for nothing.
    PlaybackSnapshot recording;
    // These three fields are all that the overload below reads; a further field used there has to
    // be filled in here too.
    recording.recordState = processor.getRecordState();
    recording.recordedSamples = processor.getRecordedSamples();
    recording.sampleRate = processor.getCurrentSampleRate();
    return recordedSeconds (recording);
}

double ProcessorPlayback::recordedSeconds (const PlaybackSnapshot& snapshot)
{
    const auto state = snapshot.recordState;
    // A stopped take still has a length, so it is reported like one in progress.
    if (state != RecordState::Recording && state != RecordState::Stopped)
        return -1.0;

    const auto rate = snapshot.sampleRate;
    // 441000 samples at 44100 give 10 s; an unknown rate gives -1 instead of a division by zero.
    return rate > 0.0 ? (double) snapshot.recordedSamples / rate : -1.0;
}

double ProcessorPlayback::hostTempo (const OrvantisAudioProcessor& processor)
{
    const auto tempo = processor.getHostTempo();
    // A tempo of zero or below is replaced by 120, so callers can divide by the result.
    return tempo > 0.0 ? tempo : fallbackTempo;
}

double ProcessorPlayback::sampleRate (const OrvantisAudioProcessor& processor)
{
    const auto rate = processor.getCurrentSampleRate();
    return rate > 0.0 ? rate : 0.0;
}

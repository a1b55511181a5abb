#include "ui/views/ProcessorPlayback.h"

#include "core/PluginProcessor.h"

namespace
{
constexpr int masterBlocksBehind = 5;
constexpr double fallbackTempo = 120.0;
} // namespace

bool ProcessorPlayback::isMasterPlaying (const OrvantisAudioProcessor& processor)
{
    return processor.masterEngine.isPlaying.load();
}

bool ProcessorPlayback::isMasterLooping (const OrvantisAudioProcessor& processor)
{
    return isMasterPlaying (processor) && processor.masterEngine.looping.load();
}

float ProcessorPlayback::masterProgress (const OrvantisAudioProcessor& processor)
{
    return processor.masterEngine.getCurrentProgress (masterBlocksBehind);
}

double ProcessorPlayback::masterLoopPositionSeconds (const OrvantisAudioProcessor& processor)
{
    const auto& engine = processor.masterEngine;
    const auto blockSize = (juce::int64) juce::jmax (0, engine.lastBlockSize.load());
    const auto position = juce::jmax<juce::int64> (0, engine.currentSamplePosition.load() - (masterBlocksBehind + 1) * blockSize);
    const auto rate = engine.sampleRate.load();
    const auto scale = engine.tempoScale.load();

    if (rate <= 0.0)
        return 0.0;

    return (double) position / rate / (scale > 0.0 ? scale : 1.0);
}

bool ProcessorPlayback::isGenerationPlaybackActive (const OrvantisAudioProcessor& processor)
{
    return processor.generationEngine.isPlaying.load() || processor.getParallelPlaybackProgress() >= 0.0f
           || processor.isArmedStartRequested();
}

float ProcessorPlayback::armedOrParallelProgress (const OrvantisAudioProcessor& processor)
{
    if (processor.generationEngine.isPlaying.load())
        return processor.generationEngine.getCurrentProgress (processor.blocksBehindForSlot (processor.generationTargetSlot.load()));

    return processor.getParallelPlaybackProgress();
}

double ProcessorPlayback::recordedSeconds (const OrvantisAudioProcessor& processor)
{
    const auto state = processor.recordingEngine.state.load();
    if (state != RecordState::Recording && state != RecordState::Stopped)
        return -1.0;

    const auto rate = processor.getCurrentSampleRate();
    return rate > 0.0 ? (double) processor.recordingEngine.recordedSamples.load() / rate : -1.0;
}

double ProcessorPlayback::hostTempo (const OrvantisAudioProcessor& processor)
{
    const auto tempo = processor.getHostTempo();
    return tempo > 0.0 ? tempo : fallbackTempo;
}

double ProcessorPlayback::sampleRate (const OrvantisAudioProcessor& processor)
{
    const auto rate = processor.getCurrentSampleRate();
    return rate > 0.0 ? rate : 0.0;
}

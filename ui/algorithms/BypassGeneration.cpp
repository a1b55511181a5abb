/*
 * Wraps the loop region's MIDI in a generation without running an algorithm; the time, tempos and
 * rate arrive as arguments.
 */
#include "ui/algorithms/BypassGeneration.h"

Generation BypassGeneration::make (const AlgorithmInput& input, double hostTempo, double recordingTempo, double sampleRate,
                                   juce::int64 nowMs)
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = "bypass_" + juce::String (nowMs) + ".mid";
    generation.midi = input.loopMidi;
    generation.transformationType = "Bypass (Test)";
    generation.algorithmName = juce::String();
    generation.parameters = juce::var();
    generation.isFavorite = false;
    generation.timestamp = nowMs;
    generation.generationTempo = hostTempo;
    generation.sampleRateHz = sampleRate;
    generation.targetReceiverUuid = juce::String();
    generation.isSelectedForPlay = false;
    generation.loopStartTime = 0.0;

    // The same tempo correction a request applies to its loop length.
    auto loopSeconds = input.getLoopLengthSeconds();
    // A faster host plays the same beats in less time: 8 s recorded at 120 become 8 * 120 / 150 =
    // 6.4 s at a host tempo of 150. If a tempo is zero or negative, the length stays unscaled,
    // which also keeps the division valid.
    if (loopSeconds > 0.0 && recordingTempo > 0.0 && hostTempo > 0.0)
        loopSeconds *= recordingTempo / hostTempo;
    generation.loopEndTime = loopSeconds;

    return generation;
}

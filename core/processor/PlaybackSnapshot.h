#pragma once

#include "core/engines/PlaybackEngine.h"
#include "core/engines/RecordState.h"

/** What the window shows of the processor's playback and recording in one UI tick, read once:
    each engine's state is consistent within itself, the rest are single reads of the same call. */
struct PlaybackSnapshot
{
    /** The master phrase's engine. */
    PlaybackEngine::State master;

    /** The engine of the generation that plays (armed and started) on one destination. */
    PlaybackEngine::State generation;

    /** The generation's destination (-1 the host output, 0 to 4 a receiver) and the blocks by
        which its listener lags the render. */
    int generationSlot = -1;
    int generationBlocksBehind = 0;

    /** The first playing parallel stream's progress; -1 when none plays, and left at -1 while
        the armed engine plays (nothing reads it then). */
    float parallelProgress = -1.0f;

    bool armedStartRequested = false;
    bool masterStartPending = false;

    RecordState recordState = RecordState::Idle;
    juce::int64 recordedSamples = 0;

    /** The host tempo as last reported and the processor's rate, as they stand (may be 0). */
    double hostTempo = 120.0;
    double sampleRate = 44100.0;

    /** A generation plays or waits for its bar line: the armed engine plays, a parallel stream
        plays, or a start is armed. */
    bool isGenerationPlaybackActive() const noexcept
    {
        return generation.playing || parallelProgress >= 0.0f || armedStartRequested;
    }

    /** The armed engine's progress (with its destination's receiver allowance) while it plays,
        else the first playing parallel stream's; -1 when neither is known. */
    float generationProgress() const noexcept
    {
        return generation.playing ? generation.progress (generationBlocksBehind) : parallelProgress;
    }
};

#pragma once

#include "core/engines/PlaybackEngine.h"

class OrvantisAudioProcessor;
struct PlaybackSnapshot;

/** What the piano roll and the thumbnail read of the processor's playback, in one place, on the
    message thread. Each query taking the processor makes one consistent read of its own; a caller
    that asks several in one tick reads the processor's playback snapshot once and passes it (or
    its master engine's state). */
class ProcessorPlayback
{
public:
    ProcessorPlayback() = delete;

    /** The master phrase's engine plays. */
    static bool isMasterPlaying (const OrvantisAudioProcessor&);
    static bool isMasterPlaying (const PlaybackEngine::State& master);

    /** The master phrase plays a loop region. */
    static bool isMasterLooping (const OrvantisAudioProcessor&);
    static bool isMasterLooping (const PlaybackEngine::State& master);

    /** The master engine's progress through its loop, six blocks late, at most 1; -1 when it
        does not play or its length is unknown. */
    static float masterProgress (const OrvantisAudioProcessor&);
    static float masterProgress (const PlaybackEngine::State& master);

    /** The master engine's position within its loop in seconds of the phrase, six blocks late. */
    static double masterLoopPositionSeconds (const OrvantisAudioProcessor&);
    static double masterLoopPositionSeconds (const PlaybackEngine::State& master);

    /** A generation plays or waits for its bar line: the armed engine plays, a parallel stream
        plays, or a start is armed. */
    static bool isGenerationPlaybackActive (const OrvantisAudioProcessor&);
    static bool isGenerationPlaybackActive (const PlaybackSnapshot&);

    /** The armed engine's progress (with its destination's receiver allowance) while it plays,
        else the first playing parallel stream's; -1 when neither is known. */
    static float armedOrParallelProgress (const OrvantisAudioProcessor&);
    static float armedOrParallelProgress (const PlaybackSnapshot&);

    /** Seconds recorded into the take so far (the recording cursor); -1 outside a recording
        and without a take. */
    static double recordedSeconds (const OrvantisAudioProcessor&);
    static double recordedSeconds (const PlaybackSnapshot&);

    /** The host's tempo, always positive. */
    static double hostTempo (const OrvantisAudioProcessor&);

    /** The processor's sample rate; 0 when unknown. */
    static double sampleRate (const OrvantisAudioProcessor&);
};

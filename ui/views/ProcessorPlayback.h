#pragma once

class OrvantisAudioProcessor;

/** What the piano roll and the thumbnail read of the processor's playback, in one place: single
    reads of the audio thread's atomics and the processor's public progress queries, all made on
    the message thread. */
class ProcessorPlayback
{
public:
    ProcessorPlayback() = delete;

    /** The master phrase's engine plays. */
    static bool isMasterPlaying (const OrvantisAudioProcessor&);

    /** The master phrase plays a loop region. */
    static bool isMasterLooping (const OrvantisAudioProcessor&);

    /** The master engine's progress through its loop, six blocks late, at most 1; -1 when it
        does not play or its length is unknown. */
    static float masterProgress (const OrvantisAudioProcessor&);

    /** The master engine's position within its loop in seconds of the phrase, six blocks late. */
    static double masterLoopPositionSeconds (const OrvantisAudioProcessor&);

    /** A generation plays or waits for its bar line: the armed engine plays, a parallel stream
        plays, or a start is armed. */
    static bool isGenerationPlaybackActive (const OrvantisAudioProcessor&);

    /** The armed engine's progress (with its destination's receiver allowance) while it plays,
        else the first playing parallel stream's; -1 when neither is known. */
    static float armedOrParallelProgress (const OrvantisAudioProcessor&);

    /** Seconds recorded into the take so far (the recording cursor); -1 outside a recording
        and without a take. */
    static double recordedSeconds (const OrvantisAudioProcessor&);

    /** The host's tempo, always positive. */
    static double hostTempo (const OrvantisAudioProcessor&);

    /** The processor's sample rate; 0 when unknown. */
    static double sampleRate (const OrvantisAudioProcessor&);
};

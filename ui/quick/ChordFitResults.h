#pragma once

#include "core/engines/Generation.h"

#include <juce_audio_basics/juce_audio_basics.h>

class GenerationManager;

/** What one ChordFit Generate makes of the mapped melody: its buffers at the host's and the
    recording's tempo, its loop lengths, the direct results and the names of every result. No
    window here. Every name it gives is one that no held generation carries yet. */
class ChordFitResults
{
public:
    ChordFitResults() = delete;

    /** The mapped melody in sample time and its lengths. */
    struct Timing
    {
        double sampleRate = 44100.0;
        double hostTempo = 120.0;
        double recordingTempo = 120.0;
        juce::MidiBuffer hostBuffer;      ///< at the host tempo: what a direct result plays
        juce::MidiBuffer recordingBuffer; ///< at the recording tempo: what a request reads
        double hostSeconds = 0.0;         ///< loop length at the host tempo; never below 0
        double recordingSeconds = 0.0;    ///< loop length at the recording tempo; never below 0
    };

    /** The timing of `mapped` (ticks at `ticksPerQuarter`, above 0). `lengthTicks` above 0 is the
        melody's own length (from the recording's loop), else the last event's time is; a length
        of 0 gives loops of `lengthSeconds` when that is above 0, else of 0 (the whole clip).
        A host tempo of 0 or less counts as 120, a recording tempo of 0 or less as the host's. */
    static Timing makeTiming (const juce::MidiMessageSequence& mapped, int ticksPerQuarter, double lengthTicks, double lengthSeconds,
                              double sampleRate, double hostTempo, double recordingTempo);

    /** The events of `sequence` at trunc(tick x sampleRate x 60 / (tempo x ticksPerQuarter)). */
    static juce::MidiBuffer toSamples (const juce::MidiMessageSequence& sequence, int ticksPerQuarter, double sampleRate, double tempo);

    /** Direct result `number` (1 to N) of a click made at `now`. */
    static Generation directResult (int number, const Timing& timing, juce::Time now);

    /** A request's result as ChordFit keeps it: its loop the melody's, its type and name marked. */
    static void markRunResult (Generation& result, double hostSeconds);

    /** `wanted`, or with "_2", "_3" ... before its extension when `manager` or `alsoTaken`
        already hold a generation of that name. */
    static juce::String uniqueName (const juce::String& wanted, const GenerationManager& manager, const juce::StringArray& alsoTaken = {});

    /** Gives every generation of `results` a name no other held or listed generation has. */
    static void makeNamesUnique (juce::Array<Generation>& results, const GenerationManager& manager);
};

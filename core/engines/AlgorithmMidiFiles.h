#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The bridge between the processor's sample-timed phrases and the tick-timed standard MIDI
    files that algorithms read and write: the temporary input file of a request, the loading of a
    result file, and the cut of a result at the loop end.

    Every function keeps no state and may run on several request threads at once.
*/
class AlgorithmMidiFiles
{
public:
    /** Ticks per quarter note of every file written here. */
    static constexpr int ticksPerQuarterNote = 480;

    /** The timing a phrase was made with. Values of 0 or less take the fallbacks of each call. */
    struct Timing
    {
        double recordingTempo = 120.0; ///< the recording engine's tempo
        double hostTempo = 120.0;      ///< the host's last tempo
        double sampleRate = 44100.0;   ///< the processor's rate
    };

    /** Writes `midi` (sample times at `timing.sampleRate`) as a format-1 file with a tempo track
        and a note track, ending no earlier than `loopSeconds` (0 for none). The tempo is the
        recording tempo, else the host tempo, else 120 BPM (a tempo or rate outside TimingLimits
        counts as none). Only well-formed note messages are written, and none later than
        TimingLimits::maximumPhraseSeconds, so no tick count can overflow the file writer; a
        loop beyond that length counts as none. The file is created exclusively in the
        user's private temporary folder; returns its full path, or an empty text when it could not
        be written. The caller deletes it. */
    static juce::String createTempMidiFile (const juce::MidiBuffer& midi, double loopSeconds, const Timing& timing);

    /** The two tracks written by createTempMidiFile(), for callers that write elsewhere. */
    static juce::MidiFile buildInputFile (const juce::MidiBuffer& midi, double loopSeconds, const Timing& timing);

    /** What loading a result file gave. */
    struct LoadResult
    {
        bool ok = false;
        juce::String error;     ///< why the file could not be used
        juce::MidiBuffer midi;  ///< the note events of all tracks, in sample order
    };

    /** Reads the file at `filePath` and turns its ticks into samples at `bpm` (120 when 0 or
        less or outside TimingLimits) and `sampleRate` (44100 likewise). Only well-formed note
        messages are taken. A missing, empty or unreadable file, or
        one not timed in ticks per quarter note, fails with a message. */
    static LoadResult loadMidiFile (const juce::String& filePath, double bpm, double sampleRate);

    /** loadMidiFile()'s buffer; empty when the file could not be used. */
    static juce::MidiBuffer loadMidiFileToBuffer (const juce::String& filePath, double bpm, double sampleRate);

    /** The buffer cut at `maxSamples`: note-ons from there on are dropped with their note-offs,
        and every note still sounding gets a note-off at `maxSamples`. Below 1 the buffer comes
        back unchanged. */
    static juce::MidiBuffer trimMidiBufferToDuration (const juce::MidiBuffer& buffer, int maxSamples);

    /** Name of the private folder, under the temporary folder, that holds the input files. */
    static constexpr const char* inputFolderName = "orvantis-requests";
};

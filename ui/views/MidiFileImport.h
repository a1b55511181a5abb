#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Reads a standard MIDI file from outside (a drop on the piano roll, the load button, a file
    of the MIDI history) into a buffer timed in samples.

    Only the note-ons and note-offs of every track are kept, and only well-formed ones; their
    ticks become samples at the tempo and sample rate given, not at the file's own tempo. A
    file that cannot be used comes back with a sentence for the user and nothing else, so the
    caller keeps what it had. */
class MidiFileImport
{
public:
    MidiFileImport() = delete;

    struct Result
    {
        bool ok = false;
        juce::String problem;  ///< one sentence for the user when not `ok`
        juce::MidiBuffer midi; ///< the note events, sample-timed
        int ticksPerQuarterNote = 0;
        double lastEventTick = 0.0; ///< the latest time stamp among the tracks' last events
        int numNotes = 0;           ///< note-ons with a velocity above 0
    };

    /** Reads `file`. A tempo or sample rate of 0 or less, or outside the believable range,
        takes 120 BPM or 44100 Hz. A missing, unreadable or broken file, one timed in SMPTE
        frames, and one without any note fail with their reason. */
    static Result read (const juce::File& file, double tempo, double sampleRate);

    /** Reads `file` into `midiFile` as it is, in its ticks (note-offs not matched). Returns the
        sentence for the user when it cannot be used: missing, empty, unreadable, broken, or
        timed in anything but a positive number of ticks per quarter note; empty when it can. */
    static juce::String readTicks (const juce::File& file, juce::MidiFile& midiFile);

    /** The note events of `midiFile` as a sample-timed buffer (its time format must be a
        positive number of ticks per quarter note). */
    static juce::MidiBuffer toSampleBuffer (const juce::MidiFile& midiFile, double tempo, double sampleRate);

    /** The latest time stamp among the last events of the tracks of `midiFile` (0 for none). */
    static double lastEventTick (const juce::MidiFile& midiFile);

    /** True when the name ends, ignoring case, in ".mid" or ".midi". */
    static bool hasMidiFileName (const juce::String& name);
};

#pragma once

#include "ui/quick/ChordFitMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** How the ChordFit tab turns its inputs into what the mapping reads: a chord reference detected
    from a MIDI file (or the recording), a melody as note events in ticks, and the lengths the
    labels show. No window here; every resolution it hands out is above 0. */
class ChordFitInputs
{
public:
    ChordFitInputs() = delete;

    /** Ticks per quarter note of everything taken from the recording. */
    static constexpr int recordingTicksPerQuarter = 480;

    /** A chord reference read from a file: the detected chords and the file's notes for the
        thumbnail. `ok` is false when the file cannot be read, is longer than the piano roll's
        longest clip (ClipLengthLimit) or holds no detectable chord. */
    struct ChordReference
    {
        bool ok = false;
        bool read = false;    ///< the file was read, whether or not chords were found
        juce::String tooLong; ///< the sentence for the user when the file is refused for its length
        ChordFit::ChordData data;
        juce::MidiMessageSequence sequence; ///< note-ons and note-offs of every track, linked
        int ticksPerQuarter = 480;
        juce::String chordNames; ///< "CMajor AMinor ..." for the log
    };

    /** A melody read from a file: its note events in its own ticks, linked. */
    struct Melody
    {
        bool ok = false;
        juce::MidiMessageSequence sequence;
        int ticksPerQuarter = 480;
    };

    /** Reads and detects the chord reference of `file`, played at `tempo` BPM. */
    static ChordReference readChordFile (const juce::File& file, double tempo = 120.0);

    /** Detects the chord reference of a file already read (time format above 0, else not ok).
        A file whose last event lies beyond the roll's longest clip at `tempo` is refused before
        any of its times is taken as an int, so every tick of a reference fits one. */
    static ChordReference chordsOf (const juce::MidiFile& midiFile, double tempo = 120.0);

    /** Reads the melody of `file`: every note event of every track, drum channel included. */
    static Melody readMelodyFile (const juce::File& file);

    /** The note-ons and note-offs of every track of `midiFile`, note-ons linked to note-offs. */
    static juce::MidiMessageSequence noteEventsOf (const juce::MidiFile& midiFile);

    /** Lengthens a reference that ends at most a beat short of a bar line to that bar line, the
        last chord with it. */
    static void completeLastBar (ChordFit::ChordData& data);

    /** Makes the reference `lengthTicks` long (rounded), the last chord stretched to its end when
        it ended earlier. Nothing for a length of 0 or less. */
    static void stretchTo (ChordFit::ChordData& data, double lengthTicks);

    /** Every event of a sample-timed buffer in ticks at 480 per quarter note, at `tempo` (120
        when 0 or less) and `sampleRate` (44100 when 0 or less); note-ons linked. */
    static juce::MidiMessageSequence ticksFromSamples (const juce::MidiBuffer& midi, double sampleRate, double tempo);

    /** A recording as a one-track MIDI file at 480 ticks per quarter note, with an end-of-track
        event at `lengthTicks` when that is above 0. */
    static juce::MidiFile recordingAsFile (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthTicks);

    /** `lengthTicks` in 4/4 bars at `ticksPerQuarter`, as a label shows it ("4.0"). */
    static juce::String barsText (double lengthTicks, int ticksPerQuarter);

    /** A one-track file of `sequence` at `ticksPerQuarter`, for a thumbnail. */
    static juce::MidiFile asFile (const juce::MidiMessageSequence& sequence, int ticksPerQuarter);
};

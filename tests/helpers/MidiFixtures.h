#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvantis::test
{
/** One note of a fixture, in beats (quarter notes). */
struct FixtureNote
{
    int pitch = 60;
    double startBeats = 0.0;
    double lengthBeats = 1.0;
    int velocity = 100;
    int channel = 1;
};

/** The notes as a buffer timed in samples at `tempo` and `sampleRate`. */
juce::MidiBuffer makeBuffer (const std::vector<FixtureNote>& notes, double tempo = 120.0, double sampleRate = 44100.0);

/** The notes as a sequence timed in ticks. */
juce::MidiMessageSequence makeSequence (const std::vector<FixtureNote>& notes, int ticksPerQuarter = 480);

/** Writes a format-1 MIDI file with a tempo track and one note track; returns false on failure. */
/** Gives `midi` the timecode division of 25 frames per second and 40 subframes (bytes E7 28).
    JUCE's setSmpteTimeFormat() shifts a negative number to make it, which is undefined. */
void setTimecodeFormat (juce::MidiFile& midi);

bool writeMidiFile (const juce::File& file, const std::vector<FixtureNote>& notes, double tempo = 120.0, int ticksPerQuarter = 480);

/** Reads a MIDI file; an unreadable file gives an empty MidiFile. */
juce::MidiFile readMidiFile (const juce::File& file);

/** A C major / A minor / F major / G major progression, one bar each, four voices. */
std::vector<FixtureNote> fourBarChordProgression();

/** Count of note-on events with a velocity above 0. */
int countNoteOns (const juce::MidiBuffer& buffer);
int countNoteOns (const juce::MidiMessageSequence& sequence);
/** A one-bar loop of four quarter notes (pitches 60, 62, 64, 65, each half a beat long) at
    `tempo` and `rate`, sample-timed from 0. */
juce::MidiBuffer fourQuarterNotes (double tempo = 120.0, double rate = 44100.0);

/** One note on channel 1 at velocity 100, from sample `position`, `length` samples long. */
juce::MidiBuffer noteAt (int note, int position, int length = 2000);
} // namespace orvantis::test

#pragma once

#include "helpers/MidiFixtures.h"
#include "ui/quick/ChordFitMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvantis::test::chordfit
{
/** One chord of a hand-made reference. */
struct TestChord
{
    int root = 60;
    std::vector<int> notes;
    int startTick = 0;
    int lengthTicks = 1920;
};

/** A reference of `chords` at `ticksPerQuarter`, repeating after `totalLengthTicks`. */
ChordFit::ChordData reference (const std::vector<TestChord>& chords, int ticksPerQuarter = 480, int totalLengthTicks = -1);

/** One note-on at `tick` (with its note-off `length` later when above 0). */
juce::MidiMessageSequence melodyNote (int pitch, double tick, double length = 240.0);

/** The pitches of the note-ons of `sequence`, in order. */
std::vector<int> noteOnPitches (const juce::MidiMessageSequence& sequence);

/** Four bars of chords (C, Am, F, G) as a MIDI file in a fresh file under the test home. */
juce::File writeChordFile (const juce::String& name, int ticksPerQuarter = 480);

/** Eight eighth notes a bar over `bars` bars as a MIDI file under the test home. */
juce::File writeMelodyFile (const juce::String& name, int bars = 2, int ticksPerQuarter = 480);

/** The melody notes of writeMelodyFile. */
std::vector<FixtureNote> eighthNoteMelody (int bars);

/** Broken, empty, timecode and notes-free MIDI files, each with its name. */
std::vector<juce::File> badMidiFiles();
} // namespace orvantis::test::chordfit

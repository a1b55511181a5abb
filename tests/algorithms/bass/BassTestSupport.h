#pragma once

#include "algorithms/BaseAlgorithm.h"
#include "algorithms/MidiPattern.h"
#include "helpers/AlgorithmFixtures.h"
#include "helpers/MidiFixtures.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

/** Fixture builders shared by the tests of the bass and rearranging algorithms. */
namespace orvantis::test::bass
{
using orvantis::test::makeParams;
using orvantis::test::outputFolder;
using orvantis::test::run;
using orvantis::test::writeInput;
using orvantis::test::writeTracks;

/** A "precomputedChords" array of { root, type, startTime, endTime }. */
juce::var makeChords (std::initializer_list<std::pair<double, double>> spans);

/** The notes of one track of a MIDI file, converted at the file's resolution. */
std::vector<MidiAlgorithms::NoteEvent> notesOfTrack (const juce::File& file, int track);

/** The time format word of a MIDI file (0 when unreadable). */
int timeFormatOf (const juce::File& file);

/** The tracks' events of a MIDI file as comparable text (time, bytes), track by track. */
juce::StringArray eventsOf (const juce::File& file);

/** The chord progression of MidiFixtures (four bars, four voices) as a file. */
juce::File chordProgressionInput (const juce::String& name = "chords.mid");

/** A note in ticks, on MIDI channel 0 unless given. */
MidiAlgorithms::NoteEvent note (int pitch, int start, int duration, int velocity = 100, int channel = 0);
} // namespace orvantis::test::bass

#pragma once

#include "algorithms/toolkit/MidiPattern.h"
#include "helpers/AlgorithmTestFiles.h"
#include "helpers/MidiFixtures.h"

#include <vector>

/** Fixtures of the melody variation tests. */
namespace orvantis::test::melody
{
using namespace orvantis::test::algorithms;

/** An eight-bar C major melody of quarter and eighth notes, five notes a bar, on MIDI channel 1. */
std::vector<FixtureNote> eightBarMelody();

/** The melody as a file with a tempo track and one note track. */
juce::File melodyInput (const juce::String& name = "melody.mid");

/** The notes of the melody at 480 ticks per quarter note. */
std::vector<MidiAlgorithms::NoteEvent> melodyNotes();

/** A pattern of `notes` at `ticksPerQuarter`. */
MidiAlgorithms::MidiPattern patternOf (const std::vector<MidiAlgorithms::NoteEvent>& notes, int ticksPerQuarter = 480);

/** Notes compared field by field, as text, so a failing test shows them. */
juce::StringArray describe (const std::vector<MidiAlgorithms::NoteEvent>& notes);
} // namespace orvantis::test::melody

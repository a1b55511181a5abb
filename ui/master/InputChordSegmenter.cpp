/*
 * Each function here ignores its arguments: results, note lists and labels come back empty or
 * default, and neither run nor clearLane changes the piano roll it is given.
 */
#include "ui/master/InputChordSegmenter.h"

InputChordSegmenter::Result InputChordSegmenter::analyse (const juce::MidiBuffer&, double, double, double, double) { return {}; }

std::vector<MidiAlgorithms::NoteEvent> InputChordSegmenter::collectNotes (const juce::MidiBuffer&, double, double, double)
{
    return {};
}

juce::String InputChordSegmenter::chordLabel (int, const juce::String&) { return {}; }
juce::String InputChordSegmenter::describe (const std::vector<PianoRoll::ChordSegment>&) { return {}; }
InputChordSegmenter::Result InputChordSegmenter::run (PianoRoll&, double) { return {}; }
void InputChordSegmenter::clearLane (PianoRoll&) {}

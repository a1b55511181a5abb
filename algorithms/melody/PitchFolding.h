#pragma once

#include "algorithms/toolkit/MidiPattern.h"

#include <vector>

/** Bringing pitches that a variation moved past the MIDI range back into it. A note outside 0 to
    127 would be left out of the written file; moved by whole octaves it keeps its pitch class,
    so it stays in key and audible. */
class PitchFolding
{
public:
    PitchFolding() = delete;

    /** `pitch` moved by octaves into 0..127. */
    static int intoMidiRange (int pitch) noexcept;

    /** Every note's pitch moved by octaves into 0..127. */
    static void intoMidiRange (std::vector<MidiAlgorithms::NoteEvent>& notes) noexcept;
};

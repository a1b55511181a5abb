#pragma once

#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/toolkit/RandomGenerator.h"

#include <map>
#include <vector>

/** The chord variation of Variation Y: every group of notes starting on one tick moves as a block
    by a consonant interval or by octaves, as long as all of its notes stay inside a window around
    the input's register, and its velocities are loosened. Notes that sound alone stay as they
    are. Stateless. */
class ChordGroupVariation
{
public:
    ChordGroupVariation() = delete;

    /** The notes in their input order, with only pitches and velocities changed; `intensity` is
        on the 0-100 scale. */
    static std::vector<MidiAlgorithms::NoteEvent> applyIntelligentChordVariation (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                 double intensity,
                                                                                 MidiAlgorithms::RandomGenerator& random);

    /** The positions of `notes` grouped by exact start tick, ticks ascending, positions in order. */
    static std::map<int, std::vector<size_t>> groupsByStart (const std::vector<MidiAlgorithms::NoteEvent>& notes);
};

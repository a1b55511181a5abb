#pragma once

#include "algorithms/toolkit/ChordSegment.h"
#include "algorithms/toolkit/MidiPattern.h"

#include <vector>

namespace MidiAlgorithms
{
/** Chord segmentation of a note list. Static and stateless; safe on several threads at once. */
class ChordDetector
{
public:
    ChordDetector() = delete;

    /** The chord segments of `notes` in time order, from tick 0 to `lengthTicks` (0 or less: the
        latest note end), each with root, quality, span, the distinct pitches starting in it and a
        confidence. Fewer than two notes give an empty list. Notes of a pitch outside 0 to 127 are
        left out; a ticksPerQuarter below 1 gives an empty list. `unusedOption` has no effect and
        keeps older call sites compiling. Writes one debug log line per call with two notes or more. */
    static std::vector<ChordSegment> detect (const std::vector<NoteEvent>& notes,
                                             int ticksPerQuarter,
                                             int lengthTicks,
                                             int unusedOption = 0);

    /** True when the notes read as chords (several struck together) rather than a line: onsets
        more than ticksPerQuarter / 8 after the first onset of the current group open a new group,
        a group of two or more notes is a chord (the last group needs three), and more than half of
        the groups must be chords. Only startTick is read. */
    static bool isChordProgression (const std::vector<NoteEvent>& notes, int ticksPerQuarter);
};
} // namespace MidiAlgorithms

#pragma once

#include "algorithms/melody/MelodyAnalysisTypes.h"

/** Reads one track for Variation Y: melody, chords or both, the chords themselves (detected, or
    the supplied ones), the key and scale that fit it best, and the shape of its melody. Draws no
    random numbers and keeps no state. */
class MelodyPatternAnalyzer
{
public:
    MelodyPatternAnalyzer() = delete;

    /** The analysis of `pattern`'s notes at its resolution. With `suppliedChords` not empty, the
        track is chord content and its notes are split by those chords (times in seconds at
        `chordTempo`, 120 BPM when that is not above 0). */
    static MelodyAnalysisTypes::AnalysisResult analyzePattern (const MidiAlgorithms::MidiPattern& pattern,
                                                               const std::vector<MelodyAnalysisTypes::PrecomputedChord>& suppliedChords,
                                                               double chordTempo);

    /** Chords told apart from melody by notes that start together. */
    static MelodyAnalysisTypes::ChordDetection separateChords (const std::vector<MidiAlgorithms::NoteEvent>& notes, int ticksPerQuarter);

    /** `pitch` moved to the nearest tone of the scale on `root` (the lower-listed tone on a tie),
        kept inside 0..127; empty `intervals` leave it as it is. */
    static int snapToScale (int pitch, const std::vector<int>& intervals, int root);

    /** The intervals of the named scale, or of "Major" for a name the table does not hold. */
    static const std::vector<int>& scaleIntervals (const juce::String& scaleName);
};

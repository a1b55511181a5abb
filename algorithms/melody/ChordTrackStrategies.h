#pragma once

#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/melody/MelodyAnalysisTypes.h"

/** The strategies of Variation Y for tracks made of chords, or of chords and melody: held chords,
    chords whose rise or fall is levelled out, and a mix that answers the melody and varies the
    chords. Every result is in time order (notes that start together keep their order).
    Stateless. */
class ChordTrackStrategies
{
public:
    ChordTrackStrategies() = delete;

    /** "sustained_chords": every chord held for one to two beats, then humanised slightly. */
    static std::vector<MidiAlgorithms::NoteEvent> createSustainedVersion (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                         const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                                         MidiAlgorithms::RandomGenerator& random,
                                                                         int ticksPerQuarter);

    /** "chord_contour_aware": each chord moved against the drift of the chord sequence, with a
        small random offset, into the key; outside intensities 20 to 66, without long chords or
        with fewer than two chords, the chord-group variation instead. */
    static std::vector<MidiAlgorithms::NoteEvent> applyIntelligentChordVariationWithContour (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                            const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                                                            MidiAlgorithms::RandomGenerator& random,
                                                                                            double intensity);

    /** "mixed_continuation": the analysis' melody notes answered, its chord notes varied (when it
        found chords), merged. */
    static std::vector<MidiAlgorithms::NoteEvent> continueMixedContent (const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                                       MidiAlgorithms::RandomGenerator& random,
                                                                       bool preserveRhythm,
                                                                       double intensity);

    /** Sorts `notes` by start tick, keeping the order of notes that start together. */
    static void sortByStart (std::vector<MidiAlgorithms::NoteEvent>& notes);
};

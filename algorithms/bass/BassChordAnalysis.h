#pragma once

#include "algorithms/bass/BassFromChordAlgorithm.h"

/** The chord analysis the bass styles share: which note of a chord is its root, where a bass
    pitch goes after the previous bass note, and a density-dependent rhythm over a chord span.
    Stateless; every call works on its own copies. */
class BassChordAnalysis
{
public:
    BassChordAnalysis() = delete;

    /** The range of every pitch chooseBassPitch gives. */
    static constexpr int lowestBassPitch = 28;
    static constexpr int highestBassPitch = 60;

    static MidiAlgorithms::NoteEvent estimateRootNote (const std::vector<MidiAlgorithms::NoteEvent>& notes, int rootHint);

    static int chooseBassPitch (const std::vector<MidiAlgorithms::NoteEvent>& notes, int previousPitch, bool preferRoot, int rootHint);

    static std::vector<int> buildDensityRhythmGrid (const BassFromChordAlgorithm::ChordGroup& group,
                                                    double density,
                                                    int ticksPerQuarter,
                                                    MidiAlgorithms::RandomGenerator& generator);

    /** `pitch` moved by whole octaves until it lies within 6 semitones of `target`. */
    static int placeNear (int pitch, int target) noexcept;
};

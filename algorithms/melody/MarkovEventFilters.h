#pragma once

#include "algorithms/melody/MarkovChainModel.h"

/** The rules that thin out a generated Markov melody: each walks the notes in order and keeps
    some of them, unchanged and in order, dropping more the higher the strength. */
class MarkovEventFilters
{
public:
    MarkovEventFilters() = delete;

    /** The rule named by `filterType` ("random", "weak-velocity", "offbeat", "density-based",
        "melodic-contour", "harmonic-importance", compared exactly); any other name keeps every
        note and draws nothing, as does an empty list. */
    static std::vector<MidiAlgorithms::NoteEvent> applyEventFilter (const std::vector<MidiAlgorithms::NoteEvent>& notes, double strength,
                                                                    const juce::String& filterType, int ticksPerQuarter,
                                                                    MidiAlgorithms::RandomGenerator& random);

    /** Drops sharp peaks and valleys (leaps of 8 semitones or more on both sides that change
        direction) with probability one half; never the first or the last note. */
    static std::vector<MidiAlgorithms::NoteEvent> applyMelodicContourFilter (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                             MidiAlgorithms::RandomGenerator& random);

    /** Keeps tonic-triad notes always and the others by how well they fit `key`. */
    static std::vector<MidiAlgorithms::NoteEvent> applyHarmonicImportanceFilter (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                                 const MarkovChainModel::KeyInfo& key, double strength,
                                                                                 MidiAlgorithms::RandomGenerator& random);
};

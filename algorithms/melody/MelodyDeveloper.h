#pragma once

#include "algorithms/toolkit/RandomGenerator.h"
#include "algorithms/melody/MelodyAnalysisTypes.h"

/** The "melodic_development" strategy of Variation Y: one of eight techniques of motivic
    development, its family chosen by the intensity label ("subtle": single notes stepped through
    the scale; "moderate": inversion, transposition or retrograde; anything else: fragment
    recombination, sequence, register walk or interval scaling) and the technique by one draw.
    Stateless. */
class MelodyDeveloper
{
public:
    MelodyDeveloper() = delete;

    /** The developed phrase: as many notes as `notes`, not necessarily in time order; pitches
        inside 0..127. `intensity` is on the 0-100 scale. */
    static std::vector<MidiAlgorithms::NoteEvent> developMelody (const std::vector<MidiAlgorithms::NoteEvent>& notes,
                                                                const MelodyAnalysisTypes::AnalysisResult& analysis,
                                                                MidiAlgorithms::RandomGenerator& random,
                                                                const juce::String& intensityLabel,
                                                                bool preserveRhythm,
                                                                double intensity);
};

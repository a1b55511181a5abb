#pragma once

#include "algorithms/bass/BassFromChordAlgorithm.h"

/** What follows every bass style, in this order: octave placement, random octaves and
    velocities, Tamrix slides, Pitch Bender bends. Works on the notes in the order the style made
    them; the bend events are added to `pitchBends`. */
class BassPostProcessor
{
public:
    BassPostProcessor() = delete;

    using Notes = std::vector<MidiAlgorithms::NoteEvent>;
    using Bends = std::vector<MidiAlgorithms::PitchBendEvent>;
    using Params = BassFromChordAlgorithm::BassGenerationParams;

    static void apply (Notes& notes, Bends& pitchBends, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** Shifts the whole line by octaves so that its lowest note lies in octave `octave` + 2
        (24-35 for octave 0, 36-47 for 1, ...); pitches stay in 0-127. */
    static void placeOctave (Notes& notes, int octave);

    /** Moves some notes an octave (never outside 28-60) and varies every velocity (40-127). */
    static void randomiseOctavesAndVelocities (Notes& notes, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** Slides into or bends out of some leaps of a fifth or more. */
    static void addSlides (const Notes& notes, Bends& pitchBends, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** A bend at the end of every note towards the next note (at most 2 semitones). */
    static void addPitchBends (const Notes& notes, Bends& pitchBends, const Params& params);
};

#pragma once

#include "algorithms/bass/BassFromChordAlgorithm.h"

/** The seven bass styles: each turns a track's chord groups, in time order, into bass notes in
    the order they are made (group by group; an approach note before its chord's notes). The
    previous bass pitch of a style is the pitch of the last note made, or 48 before the first. */
class BassPatternStyles
{
public:
    BassPatternStyles() = delete;

    using Groups = std::vector<BassFromChordAlgorithm::ChordGroup>;
    using Notes = std::vector<MidiAlgorithms::NoteEvent>;
    using Params = BassFromChordAlgorithm::BassGenerationParams;

    /** The notes of the style named in `params` (before post-processing). */
    static Notes generate (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** Root and Pitch Bender: the density grid over each chord, the root near the previous note. */
    static Notes rootNotes (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** One root per chord, with a chromatic passing note towards a chord a third to a fifth away. */
    static Notes walking (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** The density grid over each chord on its lowest note, near the previous note. */
    static Notes lowest (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** Steady eighths (Rolling 8th) or sixteenths (Rolling 16th) alternating the lowest and the
        highest chord note. */
    static Notes rolling (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** Steady sixteenths (density 0.5 and above) or eighths on the root, with accents and
        approach notes before large leaps. */
    static Notes tamrix (const Groups& groups, const Params& params, MidiAlgorithms::RandomGenerator& generator);

    /** The pitch of the last note made, or 48 while there is none. */
    static int previousPitch (const Notes& notes) noexcept;
};

#pragma once

#include <array>

/** The moves the chord variations of Variation Y may make with a whole chord. */
class ChordVariationTables
{
public:
    ChordVariationTables() = delete;

    /** Consonant moves of a chord, in semitones. */
    static const std::array<int, 8>& chordMoves() noexcept;

    /** Octave moves up to the "moderate" intensities. */
    static const std::array<int, 2>& narrowOctaveMoves() noexcept;

    /** Octave moves above them. */
    static const std::array<int, 4>& wideOctaveMoves() noexcept;
};

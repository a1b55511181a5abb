/*
 * Fixed lists of semitone shifts, each mirrored down and up and without a zero, so every pick
 * really moves the chord; callers get references to constants that last the whole run.
 */
#include "algorithms/melody/ChordVariationTables.h"

namespace
{
constexpr std::array<int, 8> chordMoveTable { -7, -5, -4, -3, 3, 4, 5, 7 };
constexpr std::array<int, 2> narrowOctaveTable { -12, 12 };
constexpr std::array<int, 4> wideOctaveTable { -24, -12, 12, 24 };
} // namespace

const std::array<int, 8>& ChordVariationTables::chordMoves() noexcept
{
    return chordMoveTable;
}
const std::array<int, 2>& ChordVariationTables::narrowOctaveMoves() noexcept
{
    return narrowOctaveTable;
}
const std::array<int, 4>& ChordVariationTables::wideOctaveMoves() noexcept
{
    return wideOctaveTable;
}

/*
 * Answers by linear search whether a pitch belongs to a fixed set of drum note numbers.
 */
#include "algorithms/bass/ShuffleDrumNotes.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::array<int, 14> drumPitches { 35, 36, 38, 40, 41, 42, 43, 44, 45, 46, 47, 49, 51, 57 };
} // namespace

bool ShuffleDrumNotes::contains (int pitch) noexcept
{
    return std::find (drumPitches.begin(), drumPitches.end(), pitch) != drumPitches.end();
}

#include "algorithms/bass/AcidPentatonicSnap.h"

#include <array>

namespace
{
// Indexed by the interval above the root: 1 falls to the root, 2 and 4 to the minor third, 6 to
// the fourth, 8 to the fifth, 9 and 11 to the minor seventh.
constexpr std::array<int, 12> MINOR_PENTATONIC_SNAP { 0, 0, 3, 3, 3, 5, 5, 7, 7, 10, 10, 10 };
} // namespace

int AcidPentatonicSnap::snap (int interval) noexcept
{
    return MINOR_PENTATONIC_SNAP[(std::size_t) (((interval % 12) + 12) % 12)];
}

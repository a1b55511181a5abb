/*
 * Names the accent patterns and lists the sixteenth steps each one stresses.
 */
#include "algorithms/bass/AcidBassAlgorithm.h"

#include <array>

namespace
{
constexpr std::array<int, 5> classic303Steps { 0, 4, 8, 10, 14 };
constexpr std::array<int, 4> fourOnFloorSteps { 0, 4, 8, 12 };
constexpr std::array<int, 4> offbeatSteps { 2, 6, 10, 14 };

template <size_t size> std::vector<int> steps (const std::array<int, size>& source)
{
    // The braces pick the iterator constructor, since the iterators cannot convert to int list
    // elements.
    return { source.begin(), source.end() };
}
} // namespace

// "None" has an entry with no steps; the line generator adds no accents for it or for unlisted
// names.
const std::map<juce::String, std::vector<int>> AcidBassAlgorithm::ACCENT_PATTERNS { { "None", {} },
                                                                                    { "Classic 303", steps (classic303Steps) },
                                                                                    { "Four-on-Floor", steps (fourOnFloorSteps) },
                                                                                    { "Offbeat", steps (offbeatSteps) } };

/*
 * Tests scale membership by a pitch's semitone distance above the root, octaves ignored.
 */
#include "algorithms/toolkit/ScaleInfo.h"

#include <algorithm>

namespace MidiAlgorithms
{
namespace
{
int pitchClassOf (int value) noexcept
{
    // The remainder keeps the sign: -1 gives -1, then 11.
    return ((value % 12) + 12) % 12;
}
} // namespace

bool ScaleInfo::containsPitch (int pitch) const
{
    const auto degree = (pitchClassOf (pitch) - pitchClassOf (root) + 12) % 12;
    return std::find (intervals.begin(), intervals.end(), degree) != intervals.end();
}
} // namespace MidiAlgorithms

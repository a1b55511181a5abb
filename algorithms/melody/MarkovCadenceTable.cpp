/*
 * Serves four weighted sets of closing tones as offsets from a tonic; each set's weights sum to 1,
 * and slots past `toneCount` are filler.
 */
#include "algorithms/melody/MarkovCadenceTable.h"

namespace
{
constexpr int third = MarkovCadenceTable::third;

constexpr std::array<MarkovCadenceTable::CadenceSet, MarkovCadenceTable::setCount> cadenceSets { {
    { 3, { 0, third, 7, 0 }, { 0.5, 0.25, 0.25, 0.0 } },
    { 3, { 0, 7, third, 0 }, { 0.25, 0.5, 0.25, 0.0 } },
    { 4, { 0, 7, 9, third }, { 0.35, 0.3, 0.2, 0.15 } },
    { 4, { 0, 2, 7, third }, { 0.4, 0.2, 0.25, 0.15 } },
} };
} // namespace

const MarkovCadenceTable::CadenceSet& MarkovCadenceTable::set (int index) noexcept
{
    // The mask wraps any index into the four sets, so 5 reads set 1; it relies on `setCount`
    // staying 4.
    return cadenceSets[(std::size_t) (index & 3)];
}

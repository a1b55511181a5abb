/*
 * Holds the riff recipes as a constant table and hands them out as a vector.
 */
#include "algorithms/band/RiffGeneratorAlgorithm.h"

namespace
{
// aNoteCount, bNoteCount, form, contour, rhythm, noteLength
constexpr RiffGeneratorAlgorithm::VariantPreset presetTable[] = {
    { 2, 2, "A_BA", 2, 0, 0 }, { 2, 3, "AA_B", 0, 2, 0 }, { 2, 2, "A_B_", 3, 1, 1 }, { 3, 2, "AAB_", 1, 3, 0 }, { 2, 2, "A__B", 2, 0, 1 },
};
} // namespace

const std::vector<RiffGeneratorAlgorithm::VariantPreset>& RiffGeneratorAlgorithm::getPresets()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<VariantPreset> presets (std::begin (presetTable), std::end (presetTable));
    return presets;
}

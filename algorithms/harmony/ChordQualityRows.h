#pragma once

#include <array>

/** The chord quality of each scale degree, by complexity (triads, sevenths, ninths) and key
    (major, minor): the rows that ChordGeneratorAlgorithm::getChordQualityForDegree reads. */
namespace ChordQualityRows
{
enum Complexity
{
    triads = 0,
    sevenths = 1,
    ninths = 2
};

using Row = std::array<const char*, 7>;

/** [complexity][0 major, 1 minor][degree] */
extern const std::array<std::array<Row, 2>, 3> rows;
} // namespace ChordQualityRows

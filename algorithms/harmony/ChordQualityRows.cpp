#include "algorithms/harmony/ChordQualityRows.h"

namespace ChordQualityRows
{
// The ninth rows hold no diminished chord: a diminished ninth is no usable colour here, so
// degree VII of major and degree II of minor take a minor ninth.
constexpr std::array<std::array<Row, 2>, 3> rows { {
    { { { "major", "minor", "minor", "major", "major", "minor", "diminished" },
        { "minor", "diminished", "major", "minor", "minor", "major", "major" } } },
    { { { "major7", "minor7", "minor7", "major7", "dominant7", "minor7", "halfDiminished7" },
        { "minor7", "halfDiminished7", "major7", "minor7", "minor7", "major7", "dominant7" } } },
    { { { "major9", "minor9", "minor9", "major9", "dominant9", "minor9", "minor9" },
        { "minor9", "minor9", "major9", "minor9", "minor9", "major9", "dominant9" } } },
} };
} // namespace ChordQualityRows

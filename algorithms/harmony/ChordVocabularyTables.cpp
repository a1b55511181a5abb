/*
 * Defines the fixed scales, voicing ranges, rhythm patterns and chord substitution tables of the
 * chord generator as static members of its class.
 */
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"

// The chord generator's constant tables. They are constant-initialised, so every reader (other
// files' static initialisers included) sees them filled, and nothing ever writes them.

constexpr std::array<int, 7> ChordGeneratorAlgorithm::MAJOR_SCALE { 0, 2, 4, 5, 7, 9, 11 };
constexpr std::array<int, 7> ChordGeneratorAlgorithm::MINOR_SCALE { 0, 2, 3, 5, 7, 8, 10 };

// Each range spans 24 semitones and starts 12 above the one before, so neighbouring ranges overlap
// by an octave.
constexpr std::array<ChordGeneratorAlgorithm::VoicingRangeDef, 3> ChordGeneratorAlgorithm::VOICING_RANGES { {
    { "low", 36, 60 },
    { "mid", 48, 72 },
    { "high", 60, 84 },
} };

// The number after each offset list counts its offsets and must change with it, since unfilled
// slots would read as 0. One bar is 1920, as the sustained patterns show, and the last number is a
// length in the same unit: "Block Chords" starts every 480 and lasts 360, leaving gaps of 120.
// "Follow melody" and "Random" list no offsets, so a reader has to handle a count of 0.
constexpr std::array<ChordGeneratorAlgorithm::NamedRhythmPattern, 25> ChordGeneratorAlgorithm::RHYTHM_PATTERNS { {
    { "Follow melody", { {}, 0, 0 } },
    { "Sustained 2 bar", { { 0 }, 1, 3840 } },
    { "Sustained 1 bar", { { 0 }, 1, 1920 } },
    { "Sustained 0.50 bar", { { 0 }, 1, 960 } },
    { "Sustained 0.25 bar", { { 0 }, 1, 480 } },
    { "Block Chords", { { 0, 480, 960, 1440 }, 4, 360 } },
    { "Block Chords.2", { { 0, 960, 1440 }, 3, 420 } },
    { "Block Chords.3", { { 0, 480, 1440 }, 3, 360 } },
    { "Block Chords.4", { { 0, 960 }, 2, 480 } },
    { "Offbeat Stabs", { { 240, 720, 1200, 1680 }, 4, 120 } },
    { "Offbeat Stabs.2", { { 240, 1200 }, 2, 180 } },
    { "Offbeat Stabs.3", { { 240, 720, 1680 }, 3, 140 } },
    { "Offbeat Stabs.4", { { 720, 1680 }, 2, 200 } },
    { "House Stab", { { 0, 720, 1440 }, 3, 240 } },
    { "House Stab.2", { { 0, 960, 1440 }, 3, 280 } },
    { "House Stab.3", { { 0, 720, 960, 1440 }, 4, 200 } },
    { "House Stab.4", { { 0, 1440 }, 2, 360 } },
    { "Trance Gate", { { 0, 240, 480, 720, 960, 1200, 1440, 1680 }, 8, 180 } },
    { "Trance Gate.2", { { 0, 240, 720, 960, 1440, 1680 }, 6, 200 } },
    { "Trance Gate.3", { { 0, 360, 720, 1080, 1440 }, 5, 240 } },
    { "Trance Gate.4", { { 240, 480, 960, 1200, 1680 }, 5, 160 } },
    { "Trap Halftime", { { 0, 960 }, 2, 720 } },
    { "Trap Triplet", { { 0, 160, 320, 960, 1120, 1280 }, 6, 134 } },
    { "Trap Sparse", { { 0, 1680 }, 2, 360 } },
    { "Random", { {}, 0, 0 } },
} };

constexpr std::array<float, 4> ChordGeneratorAlgorithm::RHYTHM_LENGTH_FACTORS { 1.0f, 0.6f, 1.3f, 0.8f };

constexpr std::array<int, 7> ChordGeneratorAlgorithm::majorChordForMelody { 0, 4, 0, 3, 0, 3, 4 };
constexpr std::array<int, 7> ChordGeneratorAlgorithm::minorChordForMelody { 0, 4, 2, 3, 0, 5, 6 };

constexpr std::array<std::array<int, 2>, 7> ChordGeneratorAlgorithm::majorSubstitutes { {
    { 5, 2 },
    { 1, -1 },
    { 5, 0 },
    { 1, 0 },
    { 2, 6 },
    { 0, 3 },
    { 2, -1 },
} };

// A -1 fills the second slot of a row that has only one value, as in the last row, so it must be
// tested before it is used as an index.
constexpr std::array<std::array<int, 2>, 7> ChordGeneratorAlgorithm::minorSubstitutes { {
    { 5, 2 },
    { 3, -1 },
    { 0, 5 },
    { 1, 0 },
    { 2, 6 },
    { 0, 3 },
    { 4, -1 },
} };

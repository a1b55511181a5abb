/*
 * Checks the arranger's choices that can be made without running a generator: the bass pattern for
 * a genre, the pattern a seed picks from a named group, densities scaled by energy, seeds derived
 * for song phases, and the phase table itself. The tests call static functions of
 * ArrangerAlgorithm directly, so no MIDI file or output folder takes part. Expected values are
 * written out as literals, so a change in draw order, rounding or integer width shows up as a
 * failing row.
 */
#include "algorithms/band/ArrangerAlgorithm.h"

#include <gtest/gtest.h>

namespace
{
struct GenreCase
{
    const char* genre;
    const char* pattern;
};

class ArrangerGenreBass : public ::testing::TestWithParam<GenreCase>
{
};

TEST_P (ArrangerGenreBass, FollowsTheLowerCasedGenre)
{
    EXPECT_EQ (ArrangerAlgorithm::bassPatternForGenre (GetParam().genre), GetParam().pattern);
}

// Both spellings of hip-hop and of R&B have to match, and "TRAP" shows that letter case does not
// matter. An empty genre gets the same pattern as House and Techno.
INSTANTIATE_TEST_SUITE_P (Genres, ArrangerGenreBass,
                          ::testing::Values (GenreCase { "HipHop", "Walking" }, GenreCase { "Hip-Hop", "Walking" },
                                             GenreCase { "RnB", "Root" }, GenreCase { "R&B", "Root" }, GenreCase { "TRAP", "Root" },
                                             GenreCase { "House", "Rolling 8th" }, GenreCase { "Techno", "Rolling 8th" },
                                             GenreCase { "", "Rolling 8th" }));

enum class Kind
{
    bass,
    chord
};

struct DrawCase
{
    juce::int64 seed;
    Kind kind;
    const char* group;
    const char* pattern;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrawCase. Without it a failing row would be printed as raw bytes.
void PrintTo (const DrawCase& c, std::ostream* os)
{
    *os << c.seed << " " << c.group;
}

class ArrangerPatternDraws : public ::testing::TestWithParam<DrawCase>
{
};

TEST_P (ArrangerPatternDraws, PickTheWorkedCandidates)
{
    const auto& c = GetParam();
    // A new generator for each case ties the pick to the row's own seed, whatever order the rows
    // run in.
    juce::Random random (c.seed);
    const auto picked = c.kind == Kind::bass ? ArrangerAlgorithm::resolveBassPattern (c.group, random)
                                             : ArrangerAlgorithm::resolveChordPattern (c.group, random);
    EXPECT_EQ (picked, c.pattern);
}

// The group matters as much as the seed: 123456832 gives "Offbeat Stabs" from "Mixed" but "House
// Stab" from "Stabs". Reordering a candidate list or adding a draw before the pick can change
// these results.
INSTANTIATE_TEST_SUITE_P (
    Seeds, ArrangerPatternDraws,
    ::testing::Values (DrawCase { 43, Kind::chord, "Mixed", "Sustained 1 bar" }, DrawCase { 43, Kind::chord, "Stabs", "Offbeat Stabs" },
                       DrawCase { 123456832, Kind::chord, "Mixed", "Offbeat Stabs" },
                       DrawCase { 123456832, Kind::chord, "Stabs", "House Stab" }, DrawCase { 123456831, Kind::bass, "Roots", "Walking" },
                       DrawCase { 123456831, Kind::bass, "Rolling", "Rolling 8th" },
                       DrawCase { 123456831, Kind::bass, "Other", "Tamrix Style" }, DrawCase { 123456831, Kind::bass, "Mixed", "Walking" },
                       DrawCase { 42, Kind::bass, "roots", "Root" }, DrawCase { 7, Kind::chord, "Sustained", "Sustained 1 bar" },
                       DrawCase { 7, Kind::chord, "Block", "Block Chords" }));

// Two generators with the same seed stay in step only while they make the same number of draws, so
// comparing their next values reveals any hidden draw. One extra draw would shift whatever is
// picked later from the same generator.
TEST (ArrangerPatternChoices, ASingleNamedRhythmLeavesTheGeneratorUntouched)
{
    juce::Random used (99), fresh (99);
    ArrangerAlgorithm::resolveChordPattern ("Sustained", used);
    ArrangerAlgorithm::resolveChordPattern ("Block", used);
    EXPECT_EQ (used.nextInt(), fresh.nextInt());

    // "Stabs" has several candidates, so a call costs exactly one draw: two calls match two
    // nextInt() calls on the reference.
    juce::Random twice (99), reference (99);
    ArrangerAlgorithm::resolveChordPattern ("Stabs", twice);
    ArrangerAlgorithm::resolveChordPattern ("Stabs", twice);
    reference.nextInt();
    reference.nextInt();
    EXPECT_EQ (twice.nextInt(), reference.nextInt());
}

struct DensityCase
{
    const char* energy;
    int loopDensity;
    int phaseDensity;
    int scaled;
};

class ArrangerEnergy : public ::testing::TestWithParam<DensityCase>
{
};

TEST_P (ArrangerEnergy, ScalesDensitiesWithHalvesToEven)
{
    const auto& c = GetParam();
    EXPECT_EQ (ArrangerAlgorithm::energyDensity (c.energy), c.loopDensity);
    EXPECT_EQ (ArrangerAlgorithm::scaledDensity (c.phaseDensity, ArrangerAlgorithm::energyFactor (c.energy)), c.scaled);
}

// The High rows fit a factor of 1.25: 10 gives 12.5 and rounds to the even 12, 30 gives 37.5 and
// rounds to the even 38, and 90 gives 112.5 and is capped at 100. Low fits 0.6, so 35 becomes 21.
// Energy names are case-sensitive: "high" and "low" behave like "Mid", with density 50 and no
// scaling.
INSTANTIATE_TEST_SUITE_P (Energies, ArrangerEnergy,
                          ::testing::Values (DensityCase { "High", 75, 50, 62 }, DensityCase { "High", 75, 10, 12 },
                                             DensityCase { "High", 75, 30, 38 }, DensityCase { "High", 75, 15, 19 },
                                             DensityCase { "High", 75, 80, 100 }, DensityCase { "High", 75, 90, 100 },
                                             DensityCase { "Low", 30, 15, 9 }, DensityCase { "Low", 30, 35, 21 },
                                             DensityCase { "Low", 30, 90, 54 }, DensityCase { "Mid", 50, 35, 35 },
                                             DensityCase { "Mixed", 50, 15, 15 }, DensityCase { "high", 50, 90, 90 },
                                             DensityCase { "low", 50, 0, 0 }));

struct SeedCase
{
    juce::uint64 base;
    int phase;
    int offset;
    juce::int64 seed;
};

class ArrangerPhaseSeeds : public ::testing::TestWithParam<SeedCase>
{
};

TEST_P (ArrangerPhaseSeeds, AddInThirtyTwoBitsAndExtendTheSign)
{
    const auto& c = GetParam();
    EXPECT_EQ (ArrangerAlgorithm::phaseSubSeed (c.base + 1000 * (juce::uint64) c.phase, c.offset), c.seed);
}

// The sum keeps its low 32 bits and is then read as signed. 0x100000000 + 1000 + 43 loses the high
// bit and leaves 1043, 0x7FFFFFFF + 1 turns into -2147483648, and 0xFFFFFFFF + 100 wraps to 99.
INSTANTIATE_TEST_SUITE_P (Seeds, ArrangerPhaseSeeds,
                          ::testing::Values (SeedCase { 0, 0, 400, 400 }, SeedCase { 0, 6, 400, 6400 }, SeedCase { 0, 7, 400, 7400 },
                                             SeedCase { 0x100000000ull, 1, 43, 1043 }, SeedCase { 0x7FFFFFFFull, 0, 1, -2147483648ll },
                                             SeedCase { 0xFFFFFFFFull, 0, 100, 99 }));

TEST (ArrangerSongPhases, TheTableHoldsTheTenPhasesInSongOrder)
{
    const auto& phases = ArrangerAlgorithm::songPhases();
    const juce::StringArray names { "Intro A", "Intro B", "Build A", "Build B", "Drop A",
                                    "Drop B",  "Break A", "Break B", "Drop2 A", "Drop2 B" };

    for (int i = 0; i < ArrangerAlgorithm::numSongPhases; ++i)
        EXPECT_EQ (juce::String (phases[(size_t) i].name), names[i]);

    // Spot checks by index: 6 and 7 are the two breaks, 9 is the last drop, and 0 is the first
    // intro, which has no bass.
    EXPECT_STREQ (phases[6].drumPreset, "Snare only");
    EXPECT_STREQ (phases[7].drumPreset, "Clap only");
    EXPECT_EQ (phases[7].counterpartDensity, 35);
    EXPECT_STREQ (phases[9].bassPattern, "Rolling 8th");
    EXPECT_FALSE (phases[0].bassOn);
}
} // namespace

/*
 * Guards the drum pattern table and the choice of instruments. The table is indexed by genre, then
 * by instrument, and each list holds ten named rows of sixteen velocities, where 0 is a rest.
 * General rules run over the whole table, chosen rows are compared value by value, and bit masks
 * check which instruments a genre or preset lets sound. An Instrument value serves as table index,
 * as mask bit and as index into names and notes, so its order ties these tests together.
 */
#include "algorithms/band/DrumPatternLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using namespace DrumPatternLibrary;
using namespace MusicGenre;

/** What every pattern of one instrument keeps to. */
struct InstrumentRule
{
    Instrument instrument;
    // The velocity bounds cover only the steps that sound; the hit counts are per row.
    int lowestVelocity, highestVelocity, fewestHits, mostHits;
    // Steps that must sound in each row. With sixteen steps to four beats, 4 and 12 are beats two
    // and four.
    std::vector<int> fixedSteps;
};

const InstrumentRule rules[] = {
    { Kick, 85, 127, 2, 8, { 0 } },         { Snare, 45, 127, 2, 6, { 4, 12 } },
    { Clap, 50, 127, 2, 6, { 4, 12 } },     { Crash, 90, 127, 1, 3, {} },
    { HiHatClosed, 60, 105, 4, 16, {} },    { HiHatOpen, 90, 125, 1, 4, {} },
    { Ride, 75, 110, 2, 4, { 0, 8 } },      { Rimshot, 60, 100, 1, 4, {} },
    { Tom, 80, 127, 1, 4, {} },
};

TEST (DrumPatternLibrary, EveryRowKeepsToItsInstrumentsRules)
{
    for (int genre = 0; genre < numGenres; ++genre)
    {
        for (const auto& rule : rules)
        {
            const auto& list = kPatternTable[(size_t) genre][(size_t) rule.instrument];
            ASSERT_EQ (list.count, patternsPerList);

            for (int p = 0; p < list.count; ++p)
            {
                const auto& entry = list.entries[p];
                SCOPED_TRACE (std::string (entry.name) + " of genre " + std::to_string (genre));
                int hits = 0;

                for (auto velocity : entry.velocities)
                {
                    if (velocity == 0)
                        continue;

                    ++hits;
                    EXPECT_GE (velocity, rule.lowestVelocity);
                    EXPECT_LE (velocity, rule.highestVelocity);
                }

                EXPECT_GE (hits, rule.fewestHits);
                EXPECT_LE (hits, rule.mostHits);

                for (auto step : rule.fixedSteps)
                    EXPECT_NE (entry.velocities[(size_t) step], 0) << "step " << step;
            }
        }
    }
}

TEST (DrumPatternLibrary, EveryListHoldsTenDistinctNamesAndRows)
{
    for (const auto& genre : kPatternTable)
    {
        for (const auto& list : genre)
        {
            // Sets drop duplicates, so a repeated name or a copied row leaves fewer than ten
            // entries.
            std::set<std::string> names;
            std::set<std::vector<int>> rows;

            for (int p = 0; p < list.count; ++p)
            {
                names.insert (list.entries[p].name);
                rows.insert (std::vector<int> (list.entries[p].velocities.begin(), list.entries[p].velocities.end()));
            }

            EXPECT_EQ (names.size(), 10u) << list.entries[0].name;
            EXPECT_EQ (rows.size(), 10u) << list.entries[0].name;
        }
    }
}

TEST (DrumPatternLibrary, ThirtySixOfTheFiftyCrashesStrikeTheDownbeat)
{
    // Five genres with ten crash rows each give the fifty; the other fourteen enter later in the
    // bar.
    int onDownbeat = 0;

    for (const auto& genre : kPatternTable)
        for (int p = 0; p < genre[Crash].count; ++p)
            onDownbeat += genre[Crash].entries[p].velocities[0] != 0 ? 1 : 0;

    EXPECT_EQ (onDownbeat, 36);
}

// A second copy of a table row, so that a changed number shows up even when the row still meets
// the general rules.
struct TellingRow
{
    Genre genre;
    Instrument instrument;
    int index;
    const char* name;
    std::array<int, stepsPerBar> velocities;
};

class DrumPatternTellingRows : public ::testing::TestWithParam<TellingRow> {};

TEST_P (DrumPatternTellingRows, HoldTheirNamedVelocities)
{
    const auto& row = GetParam();
    const auto& entry = kPatternTable[(size_t) row.genre][(size_t) row.instrument].entries[row.index];

    // Compares the text; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ (entry.name, row.name);
    for (size_t s = 0; s < stepsPerBar; ++s)
        EXPECT_EQ (entry.velocities[s], row.velocities[s]) << "step " << s;
}

INSTANTIATE_TEST_SUITE_P (Rows, DrumPatternTellingRows, ::testing::Values (
    TellingRow { House, Kick, 0, "Four On Floor Classic", { 127, 0, 0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0, 0, 0 } },
    TellingRow { House, Clap, 1, "Disco Clap", { 0, 0, 90, 0, 110, 0, 0, 0, 0, 0, 100, 0, 110, 0, 0, 0 } },
    TellingRow { House, HiHatOpen, 0, "House Open Accent", { 0, 0, 110, 0, 0, 0, 110, 0, 0, 0, 110, 0, 0, 0, 110, 0 } },
    TellingRow { House, Ride, 0, "House Ride", { 100, 0, 0, 0, 80, 0, 0, 0, 100, 0, 0, 0, 80, 0, 0, 0 } },
    TellingRow { House, Rimshot, 0, "House Rim", { 0, 0, 80, 0, 0, 0, 0, 90, 0, 0, 80, 0, 0, 0, 0, 0 } },
    TellingRow { House, Tom, 3, "Deep Tom Fill", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 105, 110, 115, 120, 0 } },
    TellingRow { Techno, Crash, 3, "Underground Crash", { 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 115 } },
    TellingRow { HipHop, Kick, 0, "Boom Bap Classic", { 127, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0, 0 } },
    TellingRow { HipHop, Snare, 2, "Ghost Note Groove", { 0, 0, 60, 0, 127, 0, 0, 0, 0, 0, 70, 0, 127, 0, 0, 0 } },
    TellingRow { Trap, HiHatClosed, 0, "Trap Hi-Hat Roll", { 100, 85, 100, 85, 100, 85, 100, 85, 100, 85, 100, 85, 100, 85, 100, 85 } },
    TellingRow { RnB, HiHatClosed, 4, "Syncopated Hats", { 100, 80, 0, 100, 0, 100, 90, 0, 100, 75, 0, 100, 0, 100, 85, 0 } }));

struct MaskCase
{
    Genre genre;
    const char* preset;
    // Nine instruments need nine bits: the Tom sits at bit 8, which a single byte couldn't hold.
    std::uint16_t mask;
};

class DrumInstrumentMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P (DrumInstrumentMasks, PresetsReplaceTheGenresInstruments)
{
    EXPECT_EQ (activeInstruments (GetParam().genre, GetParam().preset), GetParam().mask);
}

// Bit k stands for instrument k in the order of instNames. 0x3D has bits 0, 2, 3, 4 and 5: Kick,
// Clap, Crash and both hats. Techno's 0x5D swaps the open hat for the Ride at bit 6. "Snare only"
// is 1 << 1 = 0x02; an unknown preset, or one in the wrong case, leaves the genre's own mask.
INSTANTIATE_TEST_SUITE_P (Masks, DrumInstrumentMasks, ::testing::Values (
    MaskCase { House, "", 0x3D }, MaskCase { Techno, "", 0x5D }, MaskCase { HipHop, "", 0xBB },
    MaskCase { Trap, "", 0x1F }, MaskCase { RnB, "", 0xBB }, MaskCase { House, "Snare only", 0x02 },
    MaskCase { Trap, "Clap only", 0x04 }, MaskCase { House, "snare only", 0x3D }, MaskCase { RnB, "Fill", 0xBB }));

TEST (DrumPatternLibrary, NoGenreOrPresetReachesTheTom)
{
    // The Tom has rows in every genre, yet its bit has to stay clear in each of these masks, so
    // none of them plays those rows.
    for (int genre = 0; genre < numGenres; ++genre)
        for (const auto* preset : { "", "Snare only", "Clap only" })
            EXPECT_EQ (activeInstruments (genreFromIndex (genre), preset) & (1u << Tom), 0u);
}

TEST (DrumPatternLibrary, InstrumentsCarryTheirMappingNamesAndGeneralMidiNotes)
{
    // Listed in Instrument order. Code that looks up a note by instrument depends on that order,
    // and a swapped pair would play the wrong drum.
    const std::vector<std::pair<std::string, int>> expected { { "Kick", 36 }, { "Snare", 38 }, { "Clap", 39 },
                                                              { "Crash", 49 }, { "HiHat Closed", 42 }, { "HiHat Open", 46 },
                                                              { "Ride", 51 }, { "Rimshot", 37 }, { "Tom", 45 } };

    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ (instNames[k], expected[k].first);
        EXPECT_EQ (GM_NOTE[k], expected[k].second);
    }
}
} // namespace

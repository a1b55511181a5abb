/*
 * Checks the building blocks that turn a chord into bass notes: estimating the root, placing a
 * pitch near the previous bass note and choosing onsets on a sixteenth grid. Root and pitch
 * choices are tables of named cases run through parameterised fixtures. The grid tests feed a
 * hand-made chord group to the density function, with positions in ticks at 480 per beat, so a
 * sixteenth is 120 ticks and a bar 1920. Rules that must hold whatever the random draws are get
 * checked over a range of fixed seeds, which keeps the results repeatable.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/BassFromChordAlgorithm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace orvantis::test::bass;
using MidiAlgorithms::NoteEvent;

namespace
{
std::vector<NoteEvent> chord (std::initializer_list<int> pitches, int start = 0, int duration = 1920)
{
    std::vector<NoteEvent> notes;
    for (auto pitch : pitches)
        notes.push_back (note (pitch, start, duration));
    return notes;
}

struct RootCase
{
    const char* name;
    std::vector<int> pitches;
    // A pitch class from 0 to 11, compared with pitch modulo 12, or -1 for no hint. Hint 7 matches
    // pitch 43, since 43 = 3 * 12 + 7.
    int hint;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// RootCase; without it a failure would print the raw bytes of the struct.
void PrintTo (const RootCase& c, std::ostream* os)
{
    *os << c.name;
}

class BassRootEstimation : public ::testing::TestWithParam<RootCase>
{
};

TEST_P (BassRootEstimation, TakesTheChordsRoot)
{
    const auto& c = GetParam();
    std::vector<NoteEvent> notes;
    for (auto pitch : c.pitches)
        notes.push_back (note (pitch, 0, 480));

    EXPECT_EQ (BassFromChordAlgorithm::estimateRootNote (notes, c.hint).pitch, c.expected);
}

// In { 48, 52, 59 } the answer is 52, because 59 lies seven semitones above it while nothing lies
// seven above 48. In { 52, 55, 60 } no note has another seven above it, and the lowest note is
// expected rather than 60. With hint 0 both 60 and 48 match, and the lower one wins although it
// comes second.
INSTANTIATE_TEST_SUITE_P (Chords, BassRootEstimation,
                          ::testing::Values (RootCase { "HintOnTheLowestNote", { 43, 47, 50 }, 7, 43 },
                                             RootCase { "HintOnTheThird", { 43, 47, 50 }, 11, 47 },
                                             RootCase { "HintWithoutMatchFallsBackToAnalysis", { 43, 47, 50 }, 0, 43 },
                                             RootCase { "RootPosition", { 48, 52, 55 }, -1, 48 },
                                             RootCase { "ThirdWithoutFifthGivesTheLowest", { 52, 55, 60 }, -1, 52 },
                                             RootCase { "ThirdWithItsFifthAbove", { 48, 52, 59 }, -1, 52 },
                                             RootCase { "FewerThanThreePitchClasses", { 48, 55 }, -1, 48 },
                                             RootCase { "HintTakesTheLowestMatch", { 60, 48, 55 }, 0, 48 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BassRootEstimation, AnEmptyChordGivesAZeroNote)
{
    const auto root = BassFromChordAlgorithm::estimateRootNote ({}, 3);
    EXPECT_EQ (root.pitch, 0);
    EXPECT_EQ (root.velocity, 0);
    EXPECT_EQ (root.durationTicks, 0);
}

struct PitchCase
{
    const char* name;
    int previous;
    int root;
    bool preferRoot;
    int expected;
};

void PrintTo (const PitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class BassPitchChoice : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (BassPitchChoice, PlacesThePitchNearThePreviousNote)
{
    const auto& c = GetParam();
    EXPECT_EQ (BassFromChordAlgorithm::chooseBassPitch ({ note (c.root, 0, 480) }, c.previous, c.preferRoot, -1), c.expected);
}

// A root up to six semitones away stays put, while 54 against 36 is 18 away and drops one octave
// to 42. Without preferRoot the fifth competes: 27 + 7 = 34 is 2 away from 36, closer than the
// root an octave up at 39. Results are held within 28 to 60, so 22 becomes 28 and 62 becomes 60.
// From 124 it takes seven octaves down to reach 40.
INSTANTIATE_TEST_SUITE_P (
    Placements, BassPitchChoice,
    ::testing::Values (PitchCase { "SixBelowStays", 36, 30, true, 30 }, PitchCase { "SixAboveStays", 36, 42, true, 42 },
                       PitchCase { "AnOctaveHigherComesDown", 36, 54, true, 42 }, PitchCase { "CloserFifthWins", 36, 27, false, 34 },
                       PitchCase { "ClampedUpToTheRange", 28, 22, true, 28 }, PitchCase { "ClampedDownToTheRange", 58, 62, true, 60 },
                       PitchCase { "FarAwayPitchComesAllTheWay", 40, 124, true, 40 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (BassPitchChoice, AnEmptyChordKeepsThePreviousPitch)
{
    EXPECT_EQ (BassFromChordAlgorithm::chooseBassPitch ({}, 47, true, -1), 47);
}

// Equal start and end give a group that has notes but no length, which the empty-span test relies
// on.
BassFromChordAlgorithm::ChordGroup groupOf (int start, int end)
{
    BassFromChordAlgorithm::ChordGroup group;
    group.startTick = start;
    group.endTick = end;
    group.notes = chord ({ 48, 52, 55 }, start, end - start);
    group.longestDuration = end - start;
    return group;
}

TEST (BassRhythmGrid, FullDensityKeepsEverySixteenth)
{
    MidiAlgorithms::RandomGenerator generator (7);
    const auto onsets = BassFromChordAlgorithm::buildDensityRhythmGrid (groupOf (0, 1920), 1.0, 480, generator);

    ASSERT_EQ (onsets.size(), 16u);
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_EQ (onsets[i], (int) i * 120);
}

TEST (BassRhythmGrid, LowDensityKeepsBeatsOneAndThreeAndNoOffbeats)
{
    std::set<int> seen;

    for (juce::uint64 seed = 1; seed <= 60; ++seed)
    {
        MidiAlgorithms::RandomGenerator generator (seed);
        const auto onsets = BassFromChordAlgorithm::buildDensityRhythmGrid (groupOf (0, 1920), 0.3, 480, generator);

        EXPECT_TRUE (std::find (onsets.begin(), onsets.end(), 0) != onsets.end());
        EXPECT_TRUE (std::find (onsets.begin(), onsets.end(), 960) != onsets.end());

        for (auto onset : onsets)
        {
            // Only quarter-note positions may appear; an eighth or sixteenth between beats leaves
            // a remainder.
            EXPECT_EQ (onset % 480, 0);
            seen.insert (onset);
        }
    }

    // Beats two and four are optional at this density, so each must turn up for at least one of
    // the 60 seeds.
    EXPECT_EQ (seen, (std::set<int> { 0, 480, 960, 1440 }));
}

TEST (BassRhythmGrid, BeatsCountFromTheFileNotFromTheSpan)
{
    for (juce::uint64 seed = 1; seed <= 30; ++seed)
    {
        MidiAlgorithms::RandomGenerator generator (seed);
        // Counted from the span's own start, 1920 would be its second beat, which a low density
        // may drop. Counted from the start of the file it is a beat one and has to stay.
        const auto onsets = BassFromChordAlgorithm::buildDensityRhythmGrid (groupOf (1440, 3360), 0.1, 480, generator);

        // 1440 is beat 4 of the first bar, 1920 the downbeat of the second.
        EXPECT_TRUE (std::find (onsets.begin(), onsets.end(), 1920) != onsets.end());
    }
}

TEST (BassRhythmGrid, AnEmptySpanHasNoOnsetsAndDrawsNothing)
{
    MidiAlgorithms::RandomGenerator generator (3), untouched (3);
    EXPECT_TRUE (BassFromChordAlgorithm::buildDensityRhythmGrid (groupOf (960, 960), 1.0, 480, generator).empty());
    EXPECT_EQ (generator.next(), untouched.next());
}

TEST (BassRhythmGrid, TheSameSeedGivesTheSameGrid)
{
    MidiAlgorithms::RandomGenerator a (99), b (99);
    EXPECT_EQ (BassFromChordAlgorithm::buildDensityRhythmGrid (groupOf (0, 3840), 0.6, 480, a),
               BassFromChordAlgorithm::buildDensityRhythmGrid (groupOf (0, 3840), 0.6, 480, b));
}
} // namespace

/*
 * Checks the rules that thin out a list of notes before it is written. A rule is picked by name
 * and given a strength, the resolution and a random generator, and what it returns must be a
 * subset of the input in the original order. The parameterised test applies that contract to the
 * named rules, while the later tests pin down what single rules favour. Rules that drop notes by
 * chance are measured over many seeds and compared with a tolerance.
 */
#include "MelodyTestSupport.h"

#include "algorithms/melody/MarkovEventFilters.h"

#include <gtest/gtest.h>

using namespace orvantis::test::melody;
using MidiAlgorithms::NoteEvent;

namespace
{
/** Sixteen quarter notes over four bars, alternating velocities 60 and 120. */
std::vector<NoteEvent> quarterNotes()
{
    // Eight notes have velocity 60 and eight have 120, so the mean is 90 and exactly half of the
    // notes lie above it. The velocity tests depend on this split.
    std::vector<NoteEvent> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ 60 + (i % 5), i * 480, 400, i % 2 == 0 ? 60 : 120, 0 });
    return notes;
}

/** The engine's position after `notes` filtered with the rule: equal generators have drawn the
    same amount when their next draws agree. */
double nextDrawAfter (MidiAlgorithms::RandomGenerator& random)
{
    return random.next();
}

// One rule name and strength with the number of the sixteen notes that may remain. The two bounds
// are checked in every case, so an exact case repeats its count in them.
struct FilterCase
{
    const char* type;
    double strength;
    size_t expectedKept; ///< exact count, or npos when only a range is sure
    size_t minimumKept;
    size_t maximumKept;
};

class MarkovFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P (MarkovFilter, KeepsNotesUnchangedAndInOrder)
{
    const auto& c = GetParam();
    const auto notes = quarterNotes();
    MidiAlgorithms::RandomGenerator random (21);
    const auto kept = MarkovEventFilters::applyEventFilter (notes, c.strength, c.type, 480, random);

    if (c.expectedKept != std::string::npos)
    {
        EXPECT_EQ (kept.size(), c.expectedKept);
    }

    EXPECT_GE (kept.size(), c.minimumKept);
    EXPECT_LE (kept.size(), c.maximumKept);

    // Every kept note is one of the notes, in their order.
    size_t from = 0;
    // The search resumes just after the last match, so a note returned twice or out of order finds
    // no partner and fails. The assertion must come before the index is moved on, since a missing
    // note has no position to continue from.
    for (const auto& k : kept)
    {
        const auto found = std::find_if (notes.begin() + (long) from, notes.end(),
                                         [&] (const NoteEvent& n) {
                                             return n.pitch == k.pitch && n.startTick == k.startTick && n.velocity == k.velocity
                                                 && n.durationTicks == k.durationTicks;
                                         });
        ASSERT_NE (found, notes.end());
        from = (size_t) (found - notes.begin()) + 1;
    }
}

constexpr auto any = std::string::npos;

// Names are matched with their case: "Random" at full strength keeps all sixteen, while "random"
// keeps none. The velocity rule has a lower bound of 8 because the notes of velocity 120 stay at
// strength 0.
INSTANTIATE_TEST_SUITE_P (
    Rules, MarkovFilter,
    ::testing::Values (FilterCase { "random", 1.0, 0, 0, 0 }, FilterCase { "random", 0.0, 16, 16, 16 },
                       FilterCase { "Random", 1.0, 16, 16, 16 }, FilterCase { "weak-velocity", 0.0, any, 8, 16 },
                       FilterCase { "offbeat", 0.0, 16, 16, 16 }, FilterCase { "density-based", 1.0, any, 0, 16 },
                       FilterCase { "melodic-contour", 0.5, 16, 16, 16 }, FilterCase { "melodic-contour", 1.0, 0, 0, 0 },
                       FilterCase { "harmonic-importance", 0.0, 16, 16, 16 }, FilterCase { "harmonic-importance", 1.0, any, 0, 16 },
                       FilterCase { "no such rule", 1.0, 16, 16, 16 }),
    [] (const auto& info)
    {
        // Test names may hold only letters, digits and underscores, so hyphens and spaces are
        // removed. The strength times ten keeps cases of one rule apart: "melodic-contour" at 0.5
        // and 1.0 become melodiccontour5 and melodiccontour10.
        auto name = juce::String (info.param.type).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
            + juce::String ((int) (info.param.strength * 10));
        return name.toStdString();
    });

TEST (MarkovFilterRules, AnUnknownNameAndAnEmptyListDrawNothing)
{
    // Both generators start from one seed, and only the first is passed to the filter. A single
    // draw in either call would put it ahead of the other, so comparing the next values once
    // covers the empty list and the unknown name.
    MidiAlgorithms::RandomGenerator filtered (8), untouched (8);

    EXPECT_TRUE (MarkovEventFilters::applyEventFilter ({}, 1.0, "random", 480, filtered).empty());
    EXPECT_EQ (MarkovEventFilters::applyEventFilter (quarterNotes(), 1.0, "random ", 480, filtered).size(), 16u);
    EXPECT_EQ (nextDrawAfter (filtered), nextDrawAfter (untouched));
}

TEST (MarkovFilterRules, WeakVelocityAtStrengthZeroAlwaysKeepsNotesAtOrAboveTheMean)
{
    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto kept = MarkovEventFilters::applyEventFilter (quarterNotes(), 0.0, "weak-velocity", 480, random);
        EXPECT_EQ (std::count_if (kept.begin(), kept.end(), [] (const NoteEvent& n) { return n.velocity == 120; }), 8);
    }
}

TEST (MarkovFilterRules, OffbeatAtFullStrengthKeepsStrongBeatsMoreOften)
{
    int strong = 0, weak = 0;

    for (juce::uint64 seed = 1; seed <= 200; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        // An even quarter index means beat 1 or 3 of the bar, so each run offers eight strong and
        // eight weak notes. The conditional yields the counter itself, which is then increased.
        for (const auto& n : MarkovEventFilters::applyEventFilter (quarterNotes(), 1.0, "offbeat", 480, random))
            ((n.startTick / 480) % 2 == 0 ? strong : weak) += 1;
    }

    // 200 runs of 8 notes each: about 0.7 and 0.3 of 1600.
    EXPECT_NEAR (strong / 1600.0, 0.7, 0.05);
    // The tolerance of 0.05 allows 80 notes either way out of 1600.
    EXPECT_NEAR (weak / 1600.0, 0.3, 0.05);
}

TEST (MarkovFilterRules, DensityDropsLonelyNotesHalfAsOftenAsCrowdedOnes)
{
    // One lonely note and a cluster of five notes within a quarter note of each other.
    std::vector<NoteEvent> notes { { 60, 0, 100, 90, 0 } };
    // The cluster runs from tick 4000 to 4200, so its notes all start within 480 ticks of each
    // other and far from the note at tick 0.
    for (int i = 0; i < 5; ++i)
        notes.push_back ({ 62, 4000 + i * 50, 50, 90, 0 });

    int lonely = 0, crowded = 0;
    for (juce::uint64 seed = 1; seed <= 400; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        for (const auto& n : MarkovEventFilters::applyEventFilter (notes, 0.8, "density-based", 480, random))
            (n.startTick == 0 ? lonely : crowded) += 1;
    }

    // At strength 0.8 a crowded note is dropped with probability 0.8 and a lonely one with half of
    // that, 0.4. That leaves about 240 of 400 lonely notes and 400 of 2000 crowded ones.
    EXPECT_NEAR (lonely / 400.0, 1.0 - 0.4, 0.07);
    EXPECT_NEAR (crowded / 2000.0, 1.0 - 0.8, 0.05);
}

TEST (MarkovFilterRules, TheContourRuleOnlyEverDropsSharpInnerTurns)
{
    // Note 2 also turns, down 12 and then up 2, but its second step is small. Note 3 goes up 2 and
    // then up 12, so it does not turn at all. With one candidate to drop, at least four of the
    // five notes remain.
    const std::vector<NoteEvent> notes {
        { 60, 0, 100, 90, 0 }, { 72, 100, 100, 90, 0 }, { 60, 200, 100, 90, 0 }, { 62, 300, 100, 90, 0 }, { 74, 400, 100, 90, 0 }
    };

    for (juce::uint64 seed = 1; seed <= 30; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto kept = MarkovEventFilters::applyMelodicContourFilter (notes, random);
        ASSERT_GE (kept.size(), 4u);
        EXPECT_EQ (kept.front().startTick, 0);
        EXPECT_EQ (kept.back().startTick, 400);

        // Only the peak at 100 (up 12, down 12) may go.
        for (const auto start : { 200, 300 })
            EXPECT_TRUE (std::any_of (kept.begin(), kept.end(), [start] (const NoteEvent& n) { return n.startTick == start; }));
    }
}

TEST (MarkovFilterRules, HarmonicImportanceKeepsTheTonicTriadAlways)
{
    std::vector<NoteEvent> notes;
    // One note for each semitone of the octave puts every pitch class in the input, with C, E and
    // G at 60, 64 and 67. Even at strength 1.0 these three must survive under each seed.
    for (int i = 0; i < 12; ++i)
        notes.push_back ({ 60 + i, i * 480, 400, 90, 0 });

    MarkovChainModel::KeyInfo cMajor;
    cMajor.scale = { 0, 2, 4, 5, 7, 9, 11 };

    for (juce::uint64 seed = 1; seed <= 30; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto kept = MarkovEventFilters::applyHarmonicImportanceFilter (notes, cMajor, 1.0, random);

        for (const auto pitch : { 60, 64, 67 })
            EXPECT_TRUE (std::any_of (kept.begin(), kept.end(), [pitch] (const NoteEvent& n) { return n.pitch == pitch; }));
    }
}
} // namespace

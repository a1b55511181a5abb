/*
 * Pins down the fixed tables behind the acid bass line and the random mutation of their intervals.
 * Two helpers find a library entry by name and copy its raw interval array into a vector, so that
 * whole patterns can be compared at once. Two of the mutation tests start a pair of generators
 * from one seed and compare their next values afterwards: equal values show that the expected
 * number of random draws was used. A different number of draws would shift whatever the same seed
 * produces later.
 */
#include "algorithms/bass/AcidBassAlgorithm.h"
#include "algorithms/bass/AcidPatternLibrary.h"
#include "algorithms/bass/IntervalProtection.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Returns a reference into the library's list, so getPatterns() must hand out storage that
// outlives this call. An unknown name throws, which fails the calling test instead of comparing
// against a wrong entry.
const AcidPatternLibrary::PatternEntry& patternNamed (const char* name)
{
    for (const auto& entry : AcidPatternLibrary::getPatterns())
        if (juce::String (entry.name) == name)
            return entry;

    throw std::runtime_error ("no such pattern");
}

std::vector<int> intervalsOf (const AcidPatternLibrary::PatternEntry& entry)
{
    return { entry.intervals, entry.intervals + entry.count };
}

TEST (AcidPatternLibrary, HoldsSixtyEightPatternsInEightFamilies)
{
    const auto& patterns = AcidPatternLibrary::getPatterns();
    // Stops the test here on a wrong size, because the indexing further down needs a filled list.
    ASSERT_EQ (patterns.size(), 68u);

    std::map<juce::String, int> families;
    std::set<juce::String> names;

    for (const auto& entry : patterns)
    {
        names.insert (entry.name);
        // The text before the last underscore is the family: "chicago_01" counts towards
        // "chicago", whose counter starts at 0 on first use.
        families[juce::String (entry.name).upToLastOccurrenceOf ("_", false, false)]++;
        EXPECT_GE (entry.count, 3) << entry.name;
        EXPECT_LE (entry.count, 8) << entry.name;
    }

    // A repeated name would collapse in the set and leave fewer than 68.
    EXPECT_EQ (names.size(), 68u);
    const std::map<juce::String, int> expected { { "chicago", 10 }, { "uk", 7 },     { "techno", 15 }, { "revival", 9 },
                                                 { "modern", 11 },  { "trance", 4 }, { "cross", 4 },   { "template", 8 } };
    EXPECT_EQ (families, expected);

    EXPECT_STREQ (patterns.front().name, "chicago_01");
    // The order is fixed too: ten chicago entries take indices 0 to 9, so the uk family starts at
    // 10.
    EXPECT_STREQ (patterns[10].name, "uk_01");
    EXPECT_STREQ (patterns.back().name, "template_08");
}

TEST (AcidPatternLibrary, KeepsTheIntervalsOfItsPatterns)
{
    EXPECT_EQ (intervalsOf (patternNamed ("chicago_01")), (std::vector<int> { 3, 2, -2, -3, 12, -24 }));
    EXPECT_EQ (intervalsOf (patternNamed ("uk_05")), (std::vector<int> { 5, 2, 5, -12, 17, -10, -19 }));
    EXPECT_EQ (intervalsOf (patternNamed ("techno_03")), (std::vector<int> { 3, 2, -2, -3, 15, -10, -17, 12 }));
    EXPECT_EQ (intervalsOf (patternNamed ("revival_05")), (std::vector<int> { -12, 12, -12 }));
    EXPECT_EQ (intervalsOf (patternNamed ("modern_11")), (std::vector<int> { 0, 3, 4, -4, -3, 12, -21 }));
    EXPECT_EQ (intervalsOf (patternNamed ("trance_03")), (std::vector<int> { 3, 4, 5, -9, 16, -31, 15 }));
    EXPECT_EQ (intervalsOf (patternNamed ("cross_02")), (std::vector<int> { 3, 2, -5, 3, 3, -1, -2, -15 }));
    EXPECT_EQ (intervalsOf (patternNamed ("template_04")), (std::vector<int> { 12, -24, 24, -12, -12, 24, -12 }));
}

TEST (AcidAccentPatterns, NameTheAccentedSixteenths)
{
    const auto& accents = AcidBassAlgorithm::ACCENT_PATTERNS;
    EXPECT_EQ (accents.size(), 4u);
    EXPECT_EQ (accents.at ("Classic 303"), (std::vector<int> { 0, 4, 8, 10, 14 }));
    EXPECT_EQ (accents.at ("Four-on-Floor"), (std::vector<int> { 0, 4, 8, 12 }));
    EXPECT_EQ (accents.at ("Offbeat"), (std::vector<int> { 2, 6, 10, 14 }));
    // at() throws on an unknown key, so "None" has to be a real entry holding an empty list.
    EXPECT_TRUE (accents.at ("None").empty());
    EXPECT_EQ (accents.count ("classic 303"), 0u);
}

TEST (AcidIntervalMutation, ProbabilityZeroKeepsTheIntervalsButDrawsOncePerPosition)
{
    const auto& entry = patternNamed ("chicago_01");
    MidiAlgorithms::RandomGenerator random (12), reference (12);

    EXPECT_EQ (IntervalProtection::mutateIntervals (entry.intervals, entry.count, 0.0f, random), intervalsOf (entry));

    // chicago_01 has six intervals, so the reference is advanced six times to catch up with one
    // draw per position, even though no interval changed.
    for (int i = 0; i < entry.count; ++i)
        reference.next();
    EXPECT_EQ (random.next(), reference.next());
}

TEST (AcidIntervalMutation, ProbabilityOneMovesEveryIntervalByASemitone)
{
    const auto& entry = patternNamed ("template_02");

    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto mutated = IntervalProtection::mutateIntervals (entry.intervals, entry.count, 1.0f, random);

        ASSERT_EQ (mutated.size(), 6u);
        // A stored 1 may become 0 or 2, and a stored -1 may become -2 or 0. An interval left as it
        // was fails the check.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE (mutated[i] == 0 || mutated[i] == 2);
        for (size_t i = 3; i < 6; ++i)
            EXPECT_TRUE (mutated[i] == -2 || mutated[i] == 0);
    }
}

TEST (AcidIntervalMutation, NoIntervalsDrawNothing)
{
    MidiAlgorithms::RandomGenerator random (5), untouched (5);
    EXPECT_TRUE (IntervalProtection::mutateIntervals (nullptr, 0, 1.0f, random).empty());
    EXPECT_EQ (random.next(), untouched.next());
}
} // namespace

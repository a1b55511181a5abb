/*
 * Pins down the contents of the melody pattern table: its order, the limits of its categories, the
 * shapes their names promise and a set of exact rows. A pattern is a list of signed pitch steps
 * that repeats as a cycle. Two tests walk categoryRules and the table side by side with one
 * running index, so both must keep the same order. Adding, removing or changing a pattern can
 * therefore mean updating the rule rows, the total of 267 and the count of climbing rows together.
 * The last tests cover the two functions that use the table, drift and selectRandom.
 */
#include "algorithms/harmony/MelodyLibrary.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace
{
using Entry = MelodyLibrary::PatternEntry;

// The braces select the vector's iterator-range constructor, because a pointer cannot convert to
// an int element. The steps are copied, so they can be compared as a whole.
std::vector<int> stepsOf (const Entry& entry)
{
    return { entry.intervals, entry.intervals + entry.count };
}

// Gives the net movement of one cycle. For arch_01 that is 5 + 2 + 5 - 2 - 3 - 2 = 5, so each
// repeat starts 5 higher.
int cycleSum (const Entry& entry)
{
    return std::accumulate (entry.intervals, entry.intervals + entry.count, 0);
}

/** What every row of a category obeys: how many rows, and the smallest and largest number of
    steps, single step and sum of one cycle. Each bound is reached by some row. */
struct CategoryRule
{
    const char* name;
    int rows;
    int fewestSteps, mostSteps;
    int lowestStep, highestStep;
    int lowestSum, highestSum;
};

// The order matters, since rows are matched to the table by position. The row counts add up to
// 267, with 160 in the plain categories and 107 in the hr_ ones.
const std::vector<CategoryRule> categoryRules {
    { "arch", 29, 6, 15, -7, 7, -10, 5 },
    { "ascending", 33, 7, 15, -7, 12, 5, 19 },
    { "chromatic", 7, 8, 15, -3, 7, -7, 8 },
    { "descending", 13, 6, 18, -5, 7, -7, -4 },
    { "leap", 45, 5, 24, -16, 12, -8, 16 },
    { "pedal", 2, 13, 14, -2, 2, 0, 0 },
    { "wave", 31, 6, 15, -7, 10, -2, 3 },
    { "hr_arch", 15, 5, 39, -21, 12, -12, 5 },
    { "hr_ascending", 11, 11, 37, -9, 12, 4, 9 },
    { "hr_chromatic", 1, 5, 5, -4, 1, -7, -7 },
    { "hr_descending", 26, 5, 43, -24, 25, -16, -4 },
    { "hr_leap", 21, 12, 46, -27, 28, -24, 16 },
    { "hr_pedal", 4, 8, 38, -16, 16, -9, 2 },
    { "hr_valley", 5, 18, 28, -13, 17, -14, 0 },
    { "hr_wave", 24, 6, 88, -9, 12, -3, 3 },
};

TEST (MelodyLibrary, HoldsItsCategoriesInOrderWithTheirRowsNumberedWithoutGaps)
{
    const auto& patterns = MelodyLibrary::getPatterns();
    ASSERT_EQ (patterns.size(), 267u);
    EXPECT_STREQ (patterns.front().name, "arch_01");
    EXPECT_STREQ (patterns.back().name, "hr_wave_24");

    size_t index = 0;

    for (const auto& rule : categoryRules)
        for (int row = 1; row <= rule.rows; ++row)
        {
            ASSERT_LT (index, patterns.size());
            // Row numbers are padded to two digits, so the first arch must be arch_01. The index
            // moves on with each comparison.
            EXPECT_EQ (juce::String (patterns[index++].name), juce::String (rule.name) + "_" + juce::String (row).paddedLeft ('0', 2));
        }

    // Catches rows left over at the end of the table that no category accounts for.
    EXPECT_EQ (index, patterns.size());

    std::set<juce::String> names;
    for (const auto& pattern : patterns)
        names.insert (pattern.name);
    EXPECT_EQ (names.size(), patterns.size());
}

TEST (MelodyLibrary, EveryRowKeepsTheRulesOfItsCategory)
{
    const auto& patterns = MelodyLibrary::getPatterns();
    size_t index = 0;

    for (const auto& rule : categoryRules)
    {
        // The start values lie far outside every limit in categoryRules, so the first row of a
        // category replaces all of them.
        int fewest = 1000, most = -1000, lowest = 1000, highest = -1000, lowestSum = 1000, highestSum = -1000;

        for (int row = 0; row < rule.rows; ++row)
        {
            // The index carries on from one category to the next, so a wrong row count would hold
            // all later rows against the wrong rule.
            const auto& pattern = patterns[index++];
            const auto steps = stepsOf (pattern);
            const auto sum = cycleSum (pattern);

            EXPECT_GE (pattern.count, rule.fewestSteps) << pattern.name;
            EXPECT_LE (pattern.count, rule.mostSteps) << pattern.name;
            EXPECT_GE (*std::min_element (steps.begin(), steps.end()), rule.lowestStep) << pattern.name;
            EXPECT_LE (*std::max_element (steps.begin(), steps.end()), rule.highestStep) << pattern.name;
            EXPECT_GE (sum, rule.lowestSum) << pattern.name;
            EXPECT_LE (sum, rule.highestSum) << pattern.name;

            fewest = std::min (fewest, pattern.count);
            most = std::max (most, pattern.count);
            lowest = std::min (lowest, *std::min_element (steps.begin(), steps.end()));
            highest = std::max (highest, *std::max_element (steps.begin(), steps.end()));
            lowestSum = std::min (lowestSum, sum);
            highestSum = std::max (highestSum, sum);
        }

        // The checks inside the loop only prove that no row breaks a limit. These equalities prove
        // that some row reaches it, so a limit cannot be set looser than the data.
        EXPECT_EQ (fewest, rule.fewestSteps) << rule.name;
        EXPECT_EQ (most, rule.mostSteps) << rule.name;
        EXPECT_EQ (lowest, rule.lowestStep) << rule.name;
        EXPECT_EQ (highest, rule.highestStep) << rule.name;
        EXPECT_EQ (lowestSum, rule.lowestSum) << rule.name;
        EXPECT_EQ (highestSum, rule.highestSum) << rule.name;
    }
}

TEST (MelodyLibrary, FiftySixRowsClimbMoreThanSixSemitonesPerCycle)
{
    const auto& patterns = MelodyLibrary::getPatterns();
    // Counts by the sum of a cycle, not by its highest point: ascending_19 sums to 19 and counts,
    // while chromatic_04 contains a leap of 7 but sums to -7 and does not.
    const auto climbing = std::count_if (patterns.begin(), patterns.end(), [] (const Entry& e) { return cycleSum (e) > 6; });
    EXPECT_EQ (climbing, 56);
}

TEST (MelodyLibrary, ShapesFollowTheirCategoryNames)
{
    for (const auto& pattern : MelodyLibrary::getPatterns())
    {
        const juce::String name (pattern.name);
        const auto steps = stepsOf (pattern);

        // Arches climb before they fall: the highest point of one cycle lies strictly inside it.
        // Valleys are the mirror image.
        int position = 0, highest = 0, lowest = 0;
        // These number the points between steps: 0 is the starting note and i + 1 the note after
        // step i. A value still 0 after the loop means the line never rose above, or never fell
        // below, its start.
        size_t peak = 0, trough = 0;

        for (size_t i = 0; i < steps.size(); ++i)
        {
            position += steps[i];
            // The strict comparison keeps the first of several equal high points. In arch_01 the
            // positions run 5, 7, 12, 10, 7, 5, so the peak is point 3 of 6.
            if (position > highest)
            {
                highest = position;
                peak = i + 1;
            }
            if (position < lowest)
            {
                lowest = position;
                trough = i + 1;
            }
        }

        const auto lastPoint = steps.size();
        if (name.startsWith ("arch_") || name.startsWith ("hr_arch_"))
        {
            EXPECT_TRUE (peak > 0 && peak < lastPoint) << pattern.name;
        }
        if (name.startsWith ("hr_valley_"))
        {
            EXPECT_TRUE (trough > 0 && trough < lastPoint) << pattern.name;
        }
        // Pedals stay on their note most of the time.
        if (name.startsWith ("pedal_") || name.startsWith ("hr_pedal_"))
        {
            // At least half the steps must be 0. Doubling the count avoids a rounded division:
            // pedal_01 has 9 zeros in 13 steps, and 18 is at least 13.
            EXPECT_GE (std::count (steps.begin(), steps.end(), 0) * 2, (long) steps.size()) << pattern.name;
        }
        // Waves turn: steps go both ways.
        if (name.startsWith ("wave_") || name.startsWith ("hr_wave_"))
        {
            EXPECT_TRUE (*std::min_element (steps.begin(), steps.end()) < 0 && *std::max_element (steps.begin(), steps.end()) > 0)
                << pattern.name;
        }
    }
}

struct TellingRow
{
    const char* name;
    std::vector<int> steps;
};

TEST (MelodyLibrary, KeepsItsTellingRows)
{
    const std::vector<TellingRow> rows {
        { "arch_01", { 5, 2, 5, -2, -3, -2 } },
        { "arch_25", { 3, 2, 1, -1, -2, -3, -2, -2, -2, -1, -3 } },
        { "ascending_19", { 3, 1, 1, 2, 5, 3, 1, 1, 2 } },
        { "ascending_28", { 7, 5, 0, 2, 2, 2, 1, 0, 0, 0, 1, 2, -2, -1 } },
        { "chromatic_04", { -1, -1, -1, -1, -1, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1 } },
        { "chromatic_07", { 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "descending_08", { -2, -3, -2, 7, -2, -3, -2 } },
        { "leap_02", { 5, 2, 5, -12, 5, 2, 5 } },
        { "pedal_01", { 0, 0, 0, 0, 0, -2, 2, 0, 0, 0, 0, -2, 2 } },
        { "wave_02", { 0, 5, -5, 3, -3, 2, -2, 0, 0, 5, -5, 3, -3, 2, -2 } },
        { "hr_arch_09", { 2, 2, -2, -2, -3 } },
        { "hr_ascending_07", { 5, -3, 0, 3, -1, -4, 5, -3, 0, 3, -1 } },
        { "hr_chromatic_01", { -2, -1, 1, -1, -4 } },
        { "hr_descending_07", { -4, 0, 4, -4, 0 } },
        { "hr_pedal_01", { 0, 0, 0, 0, 2, 0, 0, 0 } },
        { "hr_valley_01", { -2, 3, -7, 7, -1, -2, 2, -7, 0, 1, 2, 2, 3, -1, -2, 2, -7, 7 } },
        { "hr_wave_01", { 1, 0, 0, 0, 4, -2, -3, -2, 0, 2, 1, 0, 0, 0, 4, -2, -3, -2, -7, 9 } },
    };

    const auto& patterns = MelodyLibrary::getPatterns();

    for (const auto& row : rows)
    {
        // The name is wrapped in a juce::String to compare the text, since == on two char pointers
        // would compare addresses.
        const auto found =
            std::find_if (patterns.begin(), patterns.end(), [&] (const Entry& e) { return juce::String (e.name) == row.name; });
        // Has to stop the test, because the next line dereferences the iterator.
        ASSERT_NE (found, patterns.end()) << row.name;
        EXPECT_EQ (stepsOf (*found), row.steps) << row.name;
    }
}

TEST (MelodyLibrary, DriftCyclesThePattern)
{
    const auto& patterns = MelodyLibrary::getPatterns();
    // The explicit return type hands back the table's own entry instead of a copy. The search
    // result is dereferenced directly, so only names that are in the table may be passed.
    const auto byName = [&] (const char* name) -> const Entry&
    { return *std::find_if (patterns.begin(), patterns.end(), [&] (const Entry& e) { return juce::String (e.name) == name; }); };

    EXPECT_EQ (MelodyLibrary::drift (byName ("chromatic_07"), 8), 8);
    EXPECT_EQ (MelodyLibrary::drift (byName ("chromatic_07"), 12), 12);
    EXPECT_EQ (MelodyLibrary::drift (byName ("wave_02"), 15), 0);
    EXPECT_EQ (MelodyLibrary::drift (byName ("ascending_19"), 9), 19);
    // Nine steps are one full cycle of this row and sum to 19. Eleven steps wrap round and add the
    // first two again, 3 + 1, to reach 23. Zero steps move nothing.
    EXPECT_EQ (MelodyLibrary::drift (byName ("ascending_19"), 11), 19 + 4);
    EXPECT_EQ (MelodyLibrary::drift (byName ("ascending_19"), 0), 0);
}

TEST (MelodyLibrary, TheSameSeedDrawsTheSamePatterns)
{
    MidiAlgorithms::RandomGenerator first (1234), second (1234);
    std::set<juce::String> seen;

    for (int i = 0; i < 50; ++i)
    {
        const auto* a = MelodyLibrary::selectRandom (first);
        ASSERT_NE (a, nullptr);
        // Compares addresses, so both generators must pick the very same table entry, not just one
        // with equal steps.
        EXPECT_EQ (a, MelodyLibrary::selectRandom (second));
        seen.insert (a->name);
    }

    // More than 30 different names in 50 draws shows that the choice spreads over the table
    // instead of circling among a few rows.
    EXPECT_GT (seen.size(), 30u);
}
} // namespace

/*
 * Checks the table of scale intervals and the membership test that uses its rows. The
 * namespace-scope constant copies one row during static initialisation, and the first test
 * compares that copy once main is running, so the table must not depend on an initialiser that may
 * run later. The other tests pin the order of the walk, the shape of the rows, exact name lookup
 * and membership by pitch class.
 */
#include "algorithms/toolkit/ScaleInfo.h"
#include "algorithms/toolkit/ScaleIntervals.h"

#include <gtest/gtest.h>

#include <stdexcept>

using MidiAlgorithms::SCALE_INTERVALS;

namespace
{
// Read while the program loads, before main: the table must already be there.
const std::vector<int> majorReadAtLoad = MidiAlgorithms::SCALE_INTERVALS.at ("Major");
} // namespace

TEST (ScaleTable, IsReadyForOtherFilesStaticInitialisers)
{
    EXPECT_EQ (majorReadAtLoad, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));
    const std::map<juce::String, std::vector<int>>& asMap = SCALE_INTERVALS;
    EXPECT_EQ (asMap.size(), 8u);
}

TEST (ScaleTable, WalksTheEightScalesInTextOrder)
{
    juce::StringArray names;
    for (const auto& [name, intervals] : SCALE_INTERVALS)
        names.add (name);

    EXPECT_EQ (names, juce::StringArray ({ "Dorian", "Harmonic Minor", "Lydian", "Major", "Melodic Minor", "Minor", "Mixolydian", "Phrygian" }));
}

TEST (ScaleTable, EveryScaleHasSevenAscendingStepsFromTheRoot)
{
    for (const auto& [name, intervals] : SCALE_INTERVALS)
    {
        SCOPED_TRACE (name);
        // An ASSERT, because front() and back() below are undefined on an empty vector.
        ASSERT_EQ (intervals.size(), 7u);
        EXPECT_EQ (intervals.front(), 0);
        EXPECT_TRUE (std::is_sorted (intervals.begin(), intervals.end()));
        EXPECT_LT (intervals.back(), 12);
    }

    EXPECT_EQ (SCALE_INTERVALS.at ("Phrygian"), (std::vector<int> { 0, 1, 3, 5, 7, 8, 10 }));
    EXPECT_EQ (SCALE_INTERVALS.at ("Harmonic Minor"), (std::vector<int> { 0, 2, 3, 5, 7, 8, 11 }));
}

TEST (ScaleTable, LooksNamesUpExactly)
{
    EXPECT_EQ (SCALE_INTERVALS.count ("major"), 0u);
    EXPECT_THROW (SCALE_INTERVALS.at ("Blues"), std::out_of_range);
}

TEST (ScaleInfo, DecidesMembershipByPitchClassFromAnyRoot)
{
    // Root 62 makes pitch 71 an interval of 9, which is in the row, and 63 an interval of 1, which
    // is not. Pitch 50 lies an octave below the root and gives 0.
    const MidiAlgorithms::ScaleInfo dDorian { 62, "Dorian", SCALE_INTERVALS.at ("Dorian") };

    for (auto pitch : { 62, 64, 65, 67, 69, 71, 72, 50, 2 })
        EXPECT_TRUE (dDorian.containsPitch (pitch)) << pitch;
    for (auto pitch : { 63, 66, 68, 70, 73 })
        EXPECT_FALSE (dDorian.containsPitch (pitch)) << pitch;

    // Pitch classes, not pitches: a negative pitch is not read outside the table.
    EXPECT_TRUE (dDorian.containsPitch (-10)); // -10 is pitch class 2
    EXPECT_FALSE (MidiAlgorithms::ScaleInfo {}.containsPitch (0));
}

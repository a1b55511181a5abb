#include "core/processor/BarGrid.h"
#include "core/processor/LoopPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST (BarGrid, BarLineTestKeepsTheSignOfThePosition)
{
    struct Case
    {
        double ppq;
        bool atBarLine;
    };
    const Case cases[] = {
        { 0.0, true },  { 0.1499, true }, { 0.15, false }, { 3.99, false },   { 4.1, true },
        { 8.2, false }, { -0.5, true },   { -3.9, true },  { 1000.05, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BarGrid::isAtBarLine (c.ppq), c.atBarLine) << c.ppq;

    EXPECT_NEAR (BarGrid::phase (-5.0), -1.0, 1e-12);
}

TEST (BarGrid, ThePhaseIsTheExactRemainderOfFourBeats)
{
    // Positions a host reports (sums of block lengths), bar lines either side of zero, a zero of
    // either sign, positions too small or too large for a fraction of a bar, and no number at all:
    // every bit of the remainder, its sign on a zero included, is the library's.
    const double positions[] = { 0.0,
                                 -0.0,
                                 4.0,
                                 -4.0,
                                 8.0 - 1.0e-13,
                                 1000.05,
                                 -3.9,
                                 -5.0,
                                 3.9999999,
                                 1.0e-310,
                                 -1.0e-310,
                                 12345.6789,
                                 1.0e15 + 0.5,
                                 9.0e18,
                                 -7.5e17,
                                 512.0 / 22050.0 * 37.0,
                                 std::nextafter (4.0, 0.0),
                                 std::nextafter (-8.0, 0.0) };

    for (const auto ppq : positions)
    {
        const auto expected = std::fmod (ppq, 4.0);
        const auto phase = BarGrid::phase (ppq);
        EXPECT_EQ (std::memcmp (&phase, &expected, sizeof (double)), 0) << ppq << ": " << phase << " against " << expected;
    }

    for (const auto special : { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan ("") })
        EXPECT_TRUE (std::isnan (BarGrid::phase (special))) << special;
}

TEST (BarGrid, ABlockHoldsTheNextBarLineOnTheFirstSampleAtOrAfterIt)
{
    constexpr double spb = 22050.0; // 120 BPM at 44100 Hz
    struct Case
    {
        double ppq;
        int numSamples, offset;
        double linePpq;
    };
    const Case cases[] = {
        { 8.0, 512, 0, 8.0 },                 // on the line
        { 8.0 - 1.0e-13, 512, 0, 8.0 },       // a hair before it, as sums of blocks leave it
        { 8.0 - 256.0 / spb, 512, 256, 8.0 }, // in the middle
        { 8.0 - 511.0 / spb, 512, 511, 8.0 }, // on the last sample
        { 8.0 - 511.5 / spb, 512, -1, 0.0 },  // between the last sample and the next block
        { 8.0 - 512.0 / spb, 512, -1, 0.0 },  // the next block's first sample
        { 8.0 + 1.0 / spb, 512, -1, 0.0 },    // just past it: the next line is a bar away
        { -100.0 / spb, 512, 100, 0.0 },      // a count-in ends inside the block
        { 7.9, 512, -1, 0.0 },
        { 7.99, 512, 221, 8.0 },
        { 7.99, 0, -1, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto line = BarGrid::lineInBlock (c.ppq, c.numSamples, spb);
        EXPECT_EQ (line.offset, c.offset) << c.ppq;
        if (c.offset >= 0)
        {
            EXPECT_NEAR (line.ppq, c.linePpq, 1e-12) << c.ppq;
        }
    }

    EXPECT_EQ (BarGrid::lineInBlock (8.0, 512, 0.0).offset, -1);
    EXPECT_EQ (BarGrid::lineInBlock (std::nan (""), 512, spb).offset, -1);
}

TEST (LoopPlacement, FollowingTheHostUsesThePositionWithinTheLoop)
{
    struct Case
    {
        double ppq, loopStart, loopEnd;
        bool looping;
        double loopSeconds, tempo, expected;
    };
    const Case cases[] = {
        { 10.0, 0, 0, false, 2.0, 120.0, 1.0 }, { 9.0, 8, 16, true, 2.0, 120.0, 0.5 },
        { 9.0, 16, 8, true, 2.0, 120.0, 0.5 }, // a host loop that ends before it starts is ignored
        { 6.0, 0, 0, false, 2.0, 60.0, 0.0 },  // 2 beats long at 60 BPM
        { 7.0, 0, 0, false, 2.0, 60.0, 1.0 },   { 5.0, 0, 0, false, 0.0, 120.0, 0.0 },
        { 5.0, 0, 0, false, 2.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (LoopPlacement::followHost (c.ppq, c.loopStart, c.loopEnd, c.looping, c.loopSeconds, c.tempo), c.expected, 1e-9)
            << c.ppq << " " << c.tempo;

    EXPECT_LT (LoopPlacement::followHost (-1.0, 0, 0, false, 2.0, 120.0), 0.0);
}

TEST (LoopPlacement, StartSampleIsOnTheScaledTimelineAndInsideTheLoop)
{
    struct Case
    {
        double seconds, loopSeconds, rate, scale;
        long long expected;
    };
    const Case cases[] = {
        { 1.0, 2.0, 44100.0, 1.0, 44100 }, { 1.0, 2.0, 44100.0, 2.0, 88200 }, // clip at twice the host's tempo: twice as many host samples
        { 1.0, 2.0, 44100.0, 0.5, 22050 }, { 2.0, 2.0, 44100.0, 1.0, 88199 }, // exactly at the loop end: the last sample
        { 5.0, 2.0, 44100.0, 1.0, 88199 }, { -0.5, 2.0, 44100.0, 1.0, 0 },
        { 1.0, 0.0, 44100.0, 1.0, 0 },     { 1.0, 2.0, 44100.0, 0.0, 44100 }, // no usable scale reads as 1
    };

    for (const auto& c : cases)
        EXPECT_EQ (LoopPlacement::startSample (c.seconds, c.loopSeconds, c.rate, c.scale), c.expected) << c.seconds << " " << c.scale;
}

TEST (LoopPlacement, FollowingTheMasterCountsHostTimeInTheGenerationsLoop)
{
    // 3 host seconds into a 2-second loop that plays at the host's tempo: 1 second in.
    EXPECT_NEAR (LoopPlacement::followMaster (3.0, 2.0, 1.0), 1.0, 1e-12);
    // The same loop made at twice the host's tempo lasts 4 host seconds: 3 host seconds are 1.5 s of the loop.
    EXPECT_NEAR (LoopPlacement::followMaster (3.0, 2.0, 2.0), 1.5, 1e-12);
    EXPECT_NEAR (LoopPlacement::followMaster (-1.0, 2.0, 1.0), 1.0, 1e-12);
    EXPECT_EQ (LoopPlacement::followMaster (3.0, 0.0, 1.0), 0.0);
}

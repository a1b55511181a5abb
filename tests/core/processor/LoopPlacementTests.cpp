#include "core/processor/BarGrid.h"
#include "core/processor/LoopPlacement.h"

#include <gtest/gtest.h>

TEST (BarGrid, BarLineTestKeepsTheSignOfThePosition)
{
    struct Case { double ppq; bool atBarLine; };
    const Case cases[] = {
        { 0.0, true }, { 0.1499, true }, { 0.15, false }, { 3.99, false }, { 4.1, true },
        { 8.2, false }, { -0.5, true }, { -3.9, true }, { 1000.05, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BarGrid::isAtBarLine (c.ppq), c.atBarLine) << c.ppq;

    EXPECT_NEAR (BarGrid::phase (-5.0), -1.0, 1e-12);
}

TEST (LoopPlacement, FollowingTheHostUsesThePositionWithinTheLoop)
{
    struct Case { double ppq, loopStart, loopEnd; bool looping; double loopSeconds, tempo, expected; };
    const Case cases[] = {
        { 10.0, 0, 0, false, 2.0, 120.0, 1.0 },
        { 9.0, 8, 16, true, 2.0, 120.0, 0.5 },
        { 9.0, 16, 8, true, 2.0, 120.0, 0.5 },     // a host loop that ends before it starts is ignored
        { 6.0, 0, 0, false, 2.0, 60.0, 0.0 },      // 2 beats long at 60 BPM
        { 7.0, 0, 0, false, 2.0, 60.0, 1.0 },
        { 5.0, 0, 0, false, 0.0, 120.0, 0.0 },
        { 5.0, 0, 0, false, 2.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (LoopPlacement::followHost (c.ppq, c.loopStart, c.loopEnd, c.looping, c.loopSeconds, c.tempo), c.expected, 1e-9)
            << c.ppq << " " << c.tempo;

    EXPECT_LT (LoopPlacement::followHost (-1.0, 0, 0, false, 2.0, 120.0), 0.0);
}

TEST (LoopPlacement, StartSampleIsOnTheScaledTimelineAndInsideTheLoop)
{
    struct Case { double seconds, loopSeconds, rate, scale; long long expected; };
    const Case cases[] = {
        { 1.0, 2.0, 44100.0, 1.0, 44100 },
        { 1.0, 2.0, 44100.0, 2.0, 88200 },     // clip at twice the host's tempo: twice as many host samples
        { 1.0, 2.0, 44100.0, 0.5, 22050 },
        { 2.0, 2.0, 44100.0, 1.0, 88199 },     // exactly at the loop end: the last sample
        { 5.0, 2.0, 44100.0, 1.0, 88199 },
        { -0.5, 2.0, 44100.0, 1.0, 0 },
        { 1.0, 0.0, 44100.0, 1.0, 0 },
        { 1.0, 2.0, 44100.0, 0.0, 44100 },     // no usable scale reads as 1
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

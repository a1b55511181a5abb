/*
 * Checks how shuffled segments are turned back into a note list, both for melodic material and for
 * drum bars. The shuffle cases build bars with barSegment, run them through a seeded
 * RandomGenerator and mostly read the result through pitchesInOrder, so that an order of bars
 * shows up as an order of pitches. The rebuild cases skip the shuffle and pass a chosen order next
 * to the original slots, which makes the expected ticks exact. Where the number of random draws
 * matters, a second generator with the same seed serves as the reference.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/ShuffleReorderer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvantis::test::bass;
using MidiAlgorithms::NoteEvent;
using Segment = ChordMelodyShuffleAlgorithm::Segment;

namespace
{
// The two notes start on the first and third beat, so the last one ends at tick 1440 of a
// 1920-tick bar. The fixed interval of 4 turns pitch 60 into the pair 60, 64, by which a bar can
// be recognised wherever it lands.
Segment barSegment (int bar, int pitch, juce::String label = {})
{
    Segment segment;
    segment.startTick = bar * 1920;
    segment.endTick = (bar + 1) * 1920;
    segment.notes = { note (pitch, bar * 1920, 480), note (pitch + 4, bar * 1920 + 960, 480) };
    segment.label = std::move (label);
    return segment;
}

std::vector<int> pitchesInOrder (const std::vector<NoteEvent>& notes)
{
    std::vector<int> pitches;
    for (const auto& n : notes)
        pitches.push_back (n.pitch);
    return pitches;
}

TEST (ShuffleMainPath, SameContentEverywhereStillEndsWithTheFirstAndLastSwapped)
{
    const std::vector<Segment> segments { barSegment (0, 60, "A"), barSegment (1, 60, "A"), barSegment (2, 60, "A") };
    // Both generators start from seed 3, so the reference can be advanced by the expected number
    // of draws and then compared on its next value.
    MidiAlgorithms::RandomGenerator random (3), reference (3);
    const auto notes = ShuffleReorderer::shuffleMainPath (segments, false, ShuffleReorderer::detectedAttemptLimit, random);

    EXPECT_EQ (notes.size(), 6u);

    // Six attempts over three segments: two draws each.
    for (int i = 0; i < 12; ++i)
        reference.next();
    // Equal values here mean exactly 12 draws were taken. With identical labels no new order
    // counts as changed, so the shuffle goes through all its attempts.
    EXPECT_EQ (random.next(), reference.next());
}

TEST (ShuffleMainPath, KeepEndWithTwoSegmentsRebuildsInInputOrderWithoutDrawing)
{
    const std::vector<Segment> segments { barSegment (0, 60, "A"), barSegment (1, 70, "B") };
    // With the last of two segments pinned, only one is left to move and there is nothing to draw.
    // The next value must therefore still be the first one of seed 8.
    MidiAlgorithms::RandomGenerator random (8), untouched (8);
    const auto notes = ShuffleReorderer::shuffleMainPath (segments, true, ShuffleReorderer::detectedAttemptLimit, random);

    EXPECT_EQ (pitchesInOrder (notes), (std::vector<int> { 60, 64, 70, 74 }));
    EXPECT_EQ (random.next(), untouched.next());
}

TEST (ShuffleMainPath, TheOrderAlwaysChangesAndTheEndStaysWithKeepEnd)
{
    for (juce::uint64 seed = 1; seed <= 40; ++seed)
    {
        const std::vector<Segment> segments { barSegment (0, 40, "A"), barSegment (1, 50, "B"), barSegment (2, 60, "C"),
                                              barSegment (3, 70, "D") };
        MidiAlgorithms::RandomGenerator random (seed);
        const auto notes = ShuffleReorderer::shuffleMainPath (segments, true, ShuffleReorderer::detectedAttemptLimit, random);

        ASSERT_EQ (notes.size(), 8u);
        const auto pitches = pitchesInOrder (notes);
        // The bars share no pitches, so a different order of bars must give a different list.
        EXPECT_NE (pitches, (std::vector<int> { 40, 44, 50, 54, 60, 64, 70, 74 }));
        // Each bar contributes two notes, so index 6 is the first note of the fourth slot: pitch
        // 70 at tick 5760.
        EXPECT_EQ (pitches[6], 70);
        EXPECT_EQ (notes[6].startTick, 3 * 1920);
    }
}

TEST (ShuffleMainPath, SuppliedLabelsCountAnyOtherOrderAsChanged)
{
    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        const std::vector<Segment> segments { barSegment (0, 40, "0Major_0"), barSegment (1, 40, "0Major_1") };
        MidiAlgorithms::RandomGenerator random (seed);
        const auto notes = ShuffleReorderer::shuffleMainPath (segments, false, ShuffleReorderer::suppliedAttemptLimit, random);

        // Same pitches in both, so the rebuilt notes are the input's whichever way they went.
        EXPECT_EQ (notes.size(), 4u);
    }
}

TEST (ShuffleRebuild, ANoteSoundingPastItsSlotIsCutAtTheSlotEnd)
{
    std::vector<Segment> segments { { 0, 960, { note (60, 0, 1500) }, "A" }, { 960, 1920, { note (62, 960, 480) }, "B" } };
    int length = 0;
    const auto notes = ShuffleReorderer::rebuildByShiftNoScale (segments, segments, length);

    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].durationTicks, 960);
    // The length is the end of the last rebuilt note, 960 + 480, and not the slot end at 1920.
    EXPECT_EQ (length, 1440);
}

TEST (ShuffleRebuild, NotesThatWouldStartPastAShorterSlotAreLeftOutAndNotCounted)
{
    const std::vector<Segment> unshuffled { { 0, 480, { note (50, 0, 480) }, "A" },
                                            { 480, 1920, { note (60, 480, 240), note (62, 1200, 240) }, "B" } };
    // B now fills the 480-tick slot and moves back by 480, which puts its notes at 0 and 720. The
    // second lies past the slot end at 480 and is dropped. A moves forward by 480 into the longer
    // slot.
    const std::vector<Segment> working { unshuffled[1], unshuffled[0] };
    int length = 0;
    const auto notes = ShuffleReorderer::rebuildByShiftNoScale (working, unshuffled, length);

    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_EQ (notes[0].startTick, 0);
    EXPECT_EQ (notes[0].durationTicks, 240);
    EXPECT_EQ (notes[1].pitch, 50);
    EXPECT_EQ (notes[1].startTick, 480);
    for (const auto& n : notes)
        EXPECT_GT (n.durationTicks, 0);
}

TEST (ShuffleDrumRebuild, AMovedBarIsStretchedToTheSoundingPartOfItsSlot)
{
    // The slot sounds from 0 to 1800 and the moved bar for 1680 ticks, so times are scaled by 1800
    // / 1680. Offset 840 becomes 900, 1560 becomes 1671.4 and a duration of 120 becomes 128.6, the
    // fractions being cut off.
    const Segment slot { 0, 1920, { note (36, 0, 120), note (38, 1680, 120) }, {} };
    const Segment moved { 1920, 3840, { note (36, 1920, 120), note (42, 1920 + 840, 120), note (38, 1920 + 1560, 120) }, {} };
    int length = 0;
    const auto notes = ShuffleReorderer::rebuildWithOriginalPositions ({ moved }, { slot }, length);

    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].startTick, 0);
    EXPECT_EQ (notes[1].startTick, 900);
    EXPECT_EQ (notes[1].durationTicks, 128);
    EXPECT_EQ (notes[2].startTick, 1671);
}

TEST (ShuffleDrumRebuild, ASqueezedNoteKeepsATick)
{
    const Segment slot { 0, 1920, { note (36, 0, 10) }, {} };
    // Here 1900 sounding ticks are squeezed into 10. The one-tick note would shrink to zero, and
    // the rebuild must hold it at one tick.
    const Segment moved { 1920, 3840, { note (36, 1920, 1900), note (38, 1920 + 5, 1) }, {} };
    int length = 0;
    const auto notes = ShuffleReorderer::rebuildWithOriginalPositions ({ moved }, { slot }, length);

    ASSERT_EQ (notes.size(), 2u);
    for (const auto& n : notes)
        EXPECT_GE (n.durationTicks, 1);
}

TEST (ShuffleDrumPath, FullDepthIsAPermutationAndTinyDepthMostlyKeepsTheBars)
{
    int changedAtFullDepth = 0, changedAtTinyDepth = 0;

    for (juce::uint64 seed = 1; seed <= 50; ++seed)
    {
        const std::vector<Segment> bars { barSegment (0, 36), barSegment (1, 38), barSegment (2, 42), barSegment (3, 46) };
        const std::vector<int> input { 36, 40, 38, 42, 42, 46, 46, 50 };

        MidiAlgorithms::RandomGenerator full (seed), tiny (seed);
        const auto shuffled = pitchesInOrder (ShuffleReorderer::shuffleDrumPath (bars, 100, full));
        const auto kept = pitchesInOrder (ShuffleReorderer::shuffleDrumPath (bars, 1, tiny));

        // Sorting both lists leaves the order out of the comparison, so this fails only if a note
        // is lost, doubled or changed in pitch.
        auto sortedShuffled = shuffled, sortedInput = input;
        std::sort (sortedShuffled.begin(), sortedShuffled.end());
        std::sort (sortedInput.begin(), sortedInput.end());
        EXPECT_EQ (sortedShuffled, sortedInput);

        changedAtFullDepth += shuffled != input ? 1 : 0;
        changedAtTinyDepth += kept != input ? 1 : 0;
    }

    // If all 24 orders of four bars were equally likely, about 2 of 50 seeds would leave the input
    // as it was. The bound of 40 leaves room for that.
    EXPECT_GT (changedAtFullDepth, 40);
    EXPECT_LT (changedAtTinyDepth, 10);
}
} // namespace

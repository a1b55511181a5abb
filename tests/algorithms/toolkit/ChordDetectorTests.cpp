/*
 * Tests the step from notes to named chord segments, and the separate check of whether a note list
 * looks like a chord progression. ChordDetector::detect takes the notes, the ticks per quarter and
 * the total length in ticks, and returns segments with root, quality, range, pitches and
 * confidence. Roots are pitch classes, with C as 0. The inputs cover plain chords, repeats, longer
 * phrases and unusable values such as a zero resolution or pitches outside MIDI's range.
 */
#include "algorithms/toolkit/ChordDetector.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

using MidiAlgorithms::ChordDetector;
using MidiAlgorithms::ChordSegment;
using MidiAlgorithms::NoteEvent;

namespace
{
// Appends to the list and keeps the pitches in the order given, so a test can pass them unsorted
// or doubled.
void strike (std::vector<NoteEvent>& notes, std::initializer_list<int> pitches, int start, int duration)
{
    for (auto pitch : pitches)
        notes.push_back ({ pitch, start, duration, 100, 0 });
}

std::vector<NoteEvent> fromFixture (const std::vector<orvantis::test::FixtureNote>& fixture)
{
    std::vector<NoteEvent> notes;
    // Beats become ticks at a fixed 480 per quarter, so callers must pass the same resolution to
    // detect. Start 1.5 becomes tick 720, and the fixture's channels, counted from 1, become
    // channels counted from 0.
    for (const auto& n : fixture)
        notes.push_back ({ n.pitch, (int) (n.startBeats * 480), (int) (n.lengthBeats * 480), n.velocity, n.channel - 1 });
    return notes;
}
} // namespace

TEST (ChordDetector, FewerThanTwoNotesGiveNoSegments)
{
    EXPECT_TRUE (ChordDetector::detect ({}, 480, 1920).empty());
    EXPECT_TRUE (ChordDetector::detect ({ { 60, 0, 480, 100, 0 } }, 480, 1920).empty());
}

TEST (ChordDetector, ABlockChordIsOneSegmentOverTheWholeLength)
{
    std::vector<NoteEvent> notes;
    // The pitches are unsorted and 60 occurs twice; the segment must list each pitch once, in
    // ascending order. The notes stop at 1800, yet the last segment reaches the given length of
    // 1920.
    strike (notes, { 67, 60, 64, 60 }, 0, 1800);
    const auto segments = ChordDetector::detect (notes, 480, 1920);

    ASSERT_EQ (segments.size(), 1u);
    EXPECT_EQ (segments[0].root, 0);
    EXPECT_EQ (segments[0].quality, "Major");
    EXPECT_EQ (segments[0].startTick, 0);
    EXPECT_EQ (segments[0].endTick, 1920);
    EXPECT_EQ (segments[0].notes, (std::vector<int> { 60, 64, 67 }));
    EXPECT_FLOAT_EQ (segments[0].confidence, 0.5f);
}

TEST (ChordDetector, AFifthIsNamedByTheFirstMatchingTemplate)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 48, 55 }, 0, 960);
    // Only root and fifth sound, so nothing decides between major and minor, and the result
    // depends on the order in which the templates are tried.
    const auto segments = ChordDetector::detect (notes, 480, 960);

    ASSERT_EQ (segments.size(), 1u);
    EXPECT_EQ (segments[0].root, 0);
    EXPECT_EQ (segments[0].quality, "Major");
}

TEST (ChordDetector, AnInvertedCloseTriadIsNamedByItsRoot)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 64, 67, 72 }, 0, 1920); // E G C, E lowest
    const auto segments = ChordDetector::detect (notes, 480, 1920);

    ASSERT_EQ (segments.size(), 1u);
    // The root is pitch class 0, from the C at 72, and not 4, the class of the lowest note.
    EXPECT_EQ (segments[0].root, 0);
    EXPECT_EQ (segments[0].quality, "Major");
}

TEST (ChordDetector, AStaccatoRepeatIsOneChordAndASustainedRepeatIsTwo)
{
    std::vector<NoteEvent> staccato, sustained;
    // Both inputs repeat the triad after 960 ticks and differ only in note length: 120 / 960 =
    // 0.125 is staccato, 900 / 960 = 0.9375 is sustained. Only the sustained repeat is split.
    strike (staccato, { 60, 64, 67 }, 0, 120);
    strike (staccato, { 60, 64, 67 }, 960, 120);
    strike (sustained, { 60, 64, 67 }, 0, 900);
    strike (sustained, { 60, 64, 67 }, 960, 900);

    const auto joined = ChordDetector::detect (staccato, 480, 1920);
    ASSERT_EQ (joined.size(), 1u);
    EXPECT_EQ (joined[0].startTick, 0);
    EXPECT_EQ (joined[0].endTick, 1920);

    const auto split = ChordDetector::detect (sustained, 480, 1920);
    ASSERT_EQ (split.size(), 2u);
    EXPECT_EQ (split[0].endTick, 960);
    EXPECT_EQ (split[1].startTick, 960);
    EXPECT_EQ (split[1].endTick, 1920);
    // The first segment's value equals the probability that the boundary tests expect for the
    // candidate at 960, where this segment ends. The last segment has no boundary after it and
    // gets 0.5, like the single chord above.
    EXPECT_NEAR (split[0].confidence, 0.845f, 1e-3f);
    EXPECT_FLOAT_EQ (split[1].confidence, 0.5f);
}

TEST (ChordDetector, FindsTheFourChordsOfAProgression)
{
    const auto segments = ChordDetector::detect (fromFixture (orvantis::test::fourBarChordProgression()), 480, 4 * 1920);

    ASSERT_EQ (segments.size(), 4u);
    // Pitch classes of C, A, F and G, one chord for each bar of 1920 ticks.
    const int roots[] = { 0, 9, 5, 7 };
    const char* qualities[] = { "Major", "Minor", "Major", "Major" };

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (segments[i].root, roots[i]);
        EXPECT_EQ (segments[i].quality, qualities[i]);
        EXPECT_EQ (segments[i].startTick, (int) i * 1920);
        EXPECT_EQ (segments[i].endTick, (int) (i + 1) * 1920);
    }
}

TEST (ChordDetector, LengthZeroEndsAtTheLatestNoteEnd)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 900);
    strike (notes, { 65, 69, 72 }, 960, 1000);
    const auto segments = ChordDetector::detect (notes, 480, 0);

    ASSERT_FALSE (segments.empty());
    // The second chord starts at 960 and lasts 1000 ticks, so with no length given the end is
    // 1960.
    EXPECT_EQ (segments.back().endTick, 1960);
}

TEST (ChordDetector, SegmentsFollowEachOtherInOrderWithoutOverlap)
{
    // A denser phrase: a chord per beat over eight bars, changing every two beats.
    std::vector<NoteEvent> notes;
    const std::initializer_list<int> chords[] = { { 48, 64, 67 }, { 45, 60, 64 }, { 41, 60, 65 }, { 43, 59, 62 } };
    // Halving the beat holds each chord for two beats: beats 0 and 1 take the first chord, 2 and 3
    // the second, and beat 8 starts again with the first.
    for (int beat = 0; beat < 32; ++beat)
        strike (notes, chords[(beat / 2) % 4], beat * 480, 400);

    const auto segments = ChordDetector::detect (notes, 480, 32 * 480);
    ASSERT_FALSE (segments.empty());
    EXPECT_EQ (segments.front().startTick, 0);
    EXPECT_EQ (segments.back().endTick, 32 * 480);

    for (size_t i = 0; i < segments.size(); ++i)
    {
        EXPECT_LT (segments[i].startTick, segments[i].endTick);
        EXPECT_TRUE (std::is_sorted (segments[i].notes.begin(), segments[i].notes.end()));
        EXPECT_GE (segments[i].confidence, 0.0f);
        EXPECT_LE (segments[i].confidence, 1.0f);
        // The first segment has no predecessor, and i is unsigned, so i - 1 would wrap around at
        // zero.
        if (i > 0)
        {
            EXPECT_LE (segments[i - 1].endTick, segments[i].startTick);
        }
    }
}

TEST (ChordDetector, UnusableInputGivesNoSegmentsInsteadOfReadingOutOfRange)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 960);
    EXPECT_TRUE (ChordDetector::detect (notes, 0, 960).empty());
    EXPECT_TRUE (ChordDetector::detect (notes, -480, 960).empty());

    // Pitches outside MIDI's range are left out rather than read as pitch classes.
    std::vector<NoteEvent> odd { { -5, 0, 960, 100, 0 }, { 300, 0, 960, 100, 0 } };
    // Both notes are dropped, which leaves nothing to detect. With the triad added, the result
    // must be the same as for the triad alone.
    EXPECT_TRUE (ChordDetector::detect (odd, 480, 960).empty());
    odd.insert (odd.end(), notes.begin(), notes.end());
    const auto segments = ChordDetector::detect (odd, 480, 960);
    ASSERT_EQ (segments.size(), 1u);
    EXPECT_EQ (segments[0].notes, (std::vector<int> { 60, 64, 67 }));
}

TEST (ChordDetector, ALengthShortOfTheLastChordNeverTurnsASegmentAround)
{
    std::vector<NoteEvent> notes;
    strike (notes, { 60, 64, 67 }, 0, 900);
    strike (notes, { 65, 69, 72 }, 1920, 900);
    // The second chord starts at 1920, beyond the given length of 960, so an end simply cut to
    // that length would come before its start.
    const auto segments = ChordDetector::detect (notes, 480, 960);

    for (const auto& s : segments)
        EXPECT_LE (s.startTick, s.endTick);
}

struct ProgressionCase
{
    const char* name;
    std::vector<int> starts;
    int ticksPerQuarter;
    bool expected;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const ProgressionCase& c, std::ostream* os) { *os << c.name; }

class ChordProgressionTest : public ::testing::TestWithParam<ProgressionCase> {};

// All notes share pitch 60, so the outcome rests only on how the start ticks fall into groups, not
// on which pitches sound together.
TEST_P (ChordProgressionTest, CountsChordGroupsAgainstAllGroups)
{
    std::vector<NoteEvent> notes;
    for (auto start : GetParam().starts)
        notes.push_back ({ 60, start, 100, 100, 0 });

    EXPECT_EQ (ChordDetector::isChordProgression (notes, GetParam().ticksPerQuarter), GetParam().expected);
}

// One triad is enough, but two pairs alone are not. In windowInclusive the groups are 0/60,
// 480/540 and 600, and two pairs among three groups are accepted. In windowExceeded only 541/600
// pair up, one group of four, so it fails. At 7 ticks per quarter even starts 0 and 1 stay apart,
// which leaves two chord groups out of four and gives false; with equal starts it is three out of
// three.
INSTANTIATE_TEST_SUITE_P (
    Cases, ChordProgressionTest,
    ::testing::Values (
        ProgressionCase { "empty", {}, 480, false },
        ProgressionCase { "oneTriad", { 0, 0, 0 }, 480, true },
        ProgressionCase { "oneInterval", { 0, 0 }, 480, false },
        ProgressionCase { "twoIntervals", { 0, 0, 480, 480 }, 480, false },
        ProgressionCase { "twoTriads", { 0, 0, 0, 480, 480, 480 }, 480, true },
        ProgressionCase { "melody", { 0, 240, 480, 720, 960 }, 480, false },
        ProgressionCase { "unsortedTriads", { 480, 0, 480, 0, 0, 480 }, 480, true },
        // 60 ticks after the group's first note still belong to it; 61 open a new group.
        ProgressionCase { "windowInclusive", { 0, 60, 480, 540, 600 }, 480, true },
        ProgressionCase { "windowExceeded", { 0, 61, 480, 541, 600 }, 480, false },
        // Groups are measured from their first note: 0 and 40 together, 80 opens the next.
        ProgressionCase { "chainOf40", { 0, 40, 80, 120, 160, 200 }, 480, true },
        ProgressionCase { "tinyResolution", { 0, 1, 10, 10, 20, 20, 20 }, 7, false },
        ProgressionCase { "tinyResolutionEqualStarts", { 0, 0, 10, 10, 20, 20, 20 }, 7, true }),
    [] (const auto& info) { return std::string (info.param.name); });

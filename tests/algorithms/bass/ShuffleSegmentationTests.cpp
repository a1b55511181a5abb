/*
 * Checks how notes are cut into segments before a shuffle, and which path the detector picks for
 * them. The path cases call plan, which weighs a drum loop, supplied chords and the requested mode
 * against each other. The other cases call one detector at a time, with onsets placed just so that
 * the expected borders can be worked out by hand at 480 ticks per quarter note. The last two cover
 * the segment order and the labels that the reorderer works from.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/ShuffleReorderer.h"
#include "algorithms/bass/ShuffleSegmentDetector.h"

#include <gtest/gtest.h>

using namespace orvantis::test::bass;
using MidiAlgorithms::NoteEvent;
using Settings = ChordMelodyShuffleAlgorithm::Settings;
using Segment = ChordMelodyShuffleAlgorithm::Segment;

namespace
{
/** Two bars of kick, snare and hi-hat, every note shorter than a quarter. */
std::vector<NoteEvent> drumLoop (std::initializer_list<int> pitches = { 36, 38, 42 })
{
    // Sixteen steps of 240 ticks fill 3840 ticks, and the pitches repeat in a cycle. A list of up
    // to 16 pitches is thus used completely, which lets a caller set the number of distinct
    // pitches.
    std::vector<NoteEvent> notes;
    for (int step = 0; step < 16; ++step)
    {
        auto pitch = *(pitches.begin() + (step % (int) pitches.size()));
        notes.push_back (note (pitch, step * 240, 60, 100, 9));
    }
    return notes;
}

Settings settingsWithMode (int mode)
{
    Settings settings;
    settings.mode = mode;
    return settings;
}

std::vector<NoteEvent> melody (std::initializer_list<int> starts, int duration = 240)
{
    std::vector<NoteEvent> notes;
    // The pitch rises by a semitone per note, so no two notes of a melody share a pitch.
    int pitch = 60;
    for (auto start : starts)
        notes.push_back (note (pitch++, start, duration));
    return notes;
}

TEST (ShufflePathChoice, ADrumLoopTakesTheDrumPathInAutomaticMode)
{
    const auto plan = ShuffleSegmentDetector::plan (drumLoop(), 480, settingsWithMode (ChordMelodyShuffleAlgorithm::automaticMode));

    EXPECT_TRUE (plan.drumPath);
    ASSERT_EQ (plan.segments.size(), 2u);
    EXPECT_EQ (plan.segments[0].startTick, 0);
    EXPECT_EQ (plan.segments[0].endTick, 1920);
    EXPECT_EQ (plan.segments[1].startTick, 1920);
    EXPECT_EQ (plan.segments[1].endTick, 3840);
}

TEST (ShufflePathChoice, TheSameLoopInBarsModeTakesTheMainPath)
{
    const auto plan = ShuffleSegmentDetector::plan (drumLoop(), 480, settingsWithMode (ChordMelodyShuffleAlgorithm::barsMode));

    EXPECT_FALSE (plan.drumPath);
    EXPECT_EQ (plan.kind, "bars");
    EXPECT_EQ (plan.segments.size(), 2u);
}

TEST (ShufflePathChoice, SixDistinctPitchesStillMakeADrumLoopSevenDoNot)
{
    // Rhythm and lengths are the same in both calls, so the number of distinct pitches alone
    // decides.
    EXPECT_TRUE (ShuffleSegmentDetector::isDrumLoop (drumLoop ({ 35, 36, 38, 40, 41, 42 }), 480));
    EXPECT_FALSE (ShuffleSegmentDetector::isDrumLoop (drumLoop ({ 35, 36, 38, 40, 41, 42, 43 }), 480));
}

TEST (ShufflePathChoice, SuppliedChordsWinOverTheModeButNotOverADrumLoop)
{
    Settings settings = settingsWithMode (ChordMelodyShuffleAlgorithm::phrasesMode);
    // At 120 BPM a quarter note lasts half a second, so the chords cover ticks 0 to 1920 and 1920
    // to 3840, four melody notes each.
    settings.precomputedChords = { { 0, "Major", 0.0, 2.0 }, { 5, "Major", 2.0, 4.0 } };
    settings.chordTempo = 120.0;

    const auto chords = ShuffleSegmentDetector::plan (melody ({ 0, 480, 960, 1440, 1920, 2400, 2880, 3360 }), 480, settings);
    EXPECT_TRUE (chords.fromChords);
    EXPECT_EQ (chords.kind, "chords");
    ASSERT_EQ (chords.segments.size(), 2u);
    // A label joins root, type and position in the list. The position keeps two equal chords
    // apart.
    EXPECT_EQ (chords.segments[0].label, "0Major_0");
    EXPECT_EQ (chords.segments[1].label, "5Major_1");

    // The chords stay in the settings, so this shows that the drum loop is preferred even when
    // they are supplied.
    settings.mode = ChordMelodyShuffleAlgorithm::automaticMode;
    EXPECT_TRUE (ShuffleSegmentDetector::plan (drumLoop(), 480, settings).drumPath);
}

TEST (ShuffleChordSegments, BlockChordsFormOneSegmentEach)
{
    // The voices of a chord enter 30 ticks apart, 60 in all, which is within a sixteenth of 120
    // ticks and still reads as one chord.
    std::vector<NoteEvent> notes;
    for (int bar = 0; bar < 3; ++bar)
        for (int voice = 0; voice < 3; ++voice)
            notes.push_back (note (48 + voice * 4 + bar, bar * 1920 + voice * 30, 1800));

    const auto segments = ShuffleSegmentDetector::detectChordSegments (notes, 480);
    ASSERT_EQ (segments.size(), 3u);
    EXPECT_EQ (segments[0].startTick, 0);
    EXPECT_EQ (segments[0].endTick, 1920);
    EXPECT_EQ (segments[1].endTick, 3840);
    // A segment runs to the start of the next chord. The last has no successor and ends with its
    // latest note: the third voice starts at 3900 and lasts 1800 ticks.
    EXPECT_EQ (segments[2].endTick, 2 * 1920 + 60 + 1800);
    for (const auto& segment : segments)
        EXPECT_EQ (segment.notes.size(), 3u);
}

TEST (ShuffleChordSegments, AChordSpreadWiderThanASixteenthSplits)
{
    // The note at 200 comes more than 120 ticks after both 0 and 50, so it opens a second chord,
    // which the note at 240 joins.
    const std::vector<NoteEvent> notes { note (48, 0, 900), note (52, 50, 900), note (55, 200, 900), note (60, 240, 900) };
    const auto segments = ShuffleSegmentDetector::detectChordSegments (notes, 480);

    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[1].startTick, 200);
}

TEST (ShuffleChordSegments, SingleNotesJoinTheChordBeforeThemOrTheFirstChord)
{
    // A melody note every beat with a bass note under every fourth, starting on beat 2.
    std::vector<NoteEvent> notes;
    for (int beat = 0; beat < 9; ++beat)
        notes.push_back (note (72 + beat, beat * 480, 400));
    for (int beat = 1; beat < 9; beat += 4)
        notes.push_back (note (36, beat * 480, 400));

    const auto segments = ShuffleSegmentDetector::detectChordSegments (notes, 480);

    // The chords stand on beats 1 and 5. The note on beat 0 has no chord before it and joins the
    // first, giving five melody notes and one bass note; beats 5 to 8 give four and one.
    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[0].startTick, 0);
    EXPECT_EQ (segments[0].endTick, 5 * 480);
    EXPECT_EQ (segments[0].notes.size(), 6u);
    EXPECT_EQ (segments[1].notes.size(), 5u);
    // Two chords among nine onsets are too few for the notes to count as chordal, although
    // segments can be cut from them.
    EXPECT_FALSE (ShuffleSegmentDetector::looksLikeChords (notes));
}

TEST (ShuffleChordSegments, TwoCloseMelodyNotesReadAsOneChord)
{
    const auto notes = std::vector<NoteEvent> { note (60, 0, 480), note (64, 10, 480) };
    EXPECT_TRUE (ShuffleSegmentDetector::looksLikeChords (notes));

    const auto plan = ShuffleSegmentDetector::plan (notes, 480, settingsWithMode (ChordMelodyShuffleAlgorithm::automaticMode));
    EXPECT_EQ (plan.kind, "chords");
    EXPECT_EQ (plan.segments.size(), 1u);
}

TEST (ShufflePhraseSegments, ThreeNotesMakeOnePhrase)
{
    // The rest from 720 to 3000 would be long enough to split a longer melody, but three notes are
    // kept together. The segment ends with the last note, at 3000 + 240.
    const auto segments = ShuffleSegmentDetector::detectPhraseSegments (melody ({ 0, 480, 3000 }), 480);
    ASSERT_EQ (segments.size(), 1u);
    EXPECT_EQ (segments[0].endTick, 3240);
}

TEST (ShufflePhraseSegments, AnEvenMelodyFallsBackToBars)
{
    const auto segments = ShuffleSegmentDetector::detectPhraseSegments (melody ({ 0, 480, 960, 1440, 1920, 2400, 2880, 3360 }), 480);

    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[0].startTick, 0);
    // In the fallback a bar ends with its last note, at 1680, and not at the bar line at 1920.
    EXPECT_EQ (segments[0].endTick, 1440 + 240);
    EXPECT_EQ (segments[1].startTick, 1920);
    EXPECT_EQ (segments[1].endTick, 3360 + 240);
}

TEST (ShufflePhraseSegments, ALongRestSplitsThePhrases)
{
    // The first four notes join without a gap up to tick 960, and the next starts at 1920. The
    // first phrase takes in that rest, so its end equals the start of the second.
    const auto segments = ShuffleSegmentDetector::detectPhraseSegments (melody ({ 0, 240, 480, 720, 1920, 2160, 2400, 2640 }), 480);

    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[0].endTick, 1920);
    EXPECT_EQ (segments[1].startTick, 1920);
    EXPECT_EQ (segments[1].endTick, 2880);
}

TEST (ShuffleTinySegments, ATinySegmentMergesIntoTheNextOrAtTheEndIntoThePrevious)
{
    // A has 20 ticks and goes into B, moving B's start to 0. C is just as short but has nothing
    // after it, so it goes back into the merged segment and moves the end to 980. The label of the
    // long segment survives.
    std::vector<Segment> segments { { 0, 20, { note (60, 0, 20) }, "A" },
                                    { 20, 960, { note (62, 20, 900) }, "B" },
                                    { 960, 980, { note (64, 960, 20) }, "C" } };
    ShuffleSegmentDetector::mergeTinySegments (segments, 480);

    ASSERT_EQ (segments.size(), 1u);
    EXPECT_EQ (segments[0].startTick, 0);
    EXPECT_EQ (segments[0].endTick, 980);
    EXPECT_EQ (segments[0].label, "B");
    ASSERT_EQ (segments[0].notes.size(), 3u);
    EXPECT_EQ (segments[0].notes[0].pitch, 60);
    EXPECT_EQ (segments[0].notes[2].pitch, 64);
}

TEST (ShuffleSuppliedChords, AtTempoZeroTheyAreTimedAt120)
{
    std::vector<NoteEvent> uncovered;
    const auto segments = ShuffleSegmentDetector::segmentsFromChords (melody ({ 0, 480 }), 480,
                                                                      { { 9, "min", 0.0, 0.5 }, { 2, "min", 0.5, 1.0 } }, 0.0, uncovered);

    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[0].endTick, 480);
    EXPECT_EQ (segments[1].label, "2min_1");
    EXPECT_TRUE (uncovered.empty());
}

TEST (ShuffleSuppliedChords, ANoteAcrossChordsIsSplitAndANoteOutsideThemIsKeptAside)
{
    std::vector<NoteEvent> uncovered;
    // The border at 1.125 s is tick 1080. The note from 0 to 1920 splits into 1080 and 840 ticks,
    // the one from 1000 to 1400 into 80 and 320. The chords end at 1920, so the note at 2500 is
    // handed back through uncovered with its own start.
    const std::vector<NoteEvent> notes { note (48, 0, 1920), note (60, 1000, 400), note (72, 2500, 100) };
    const auto segments = ShuffleSegmentDetector::segmentsFromChords (
        notes, 480, { { 0, "Major", 0.0, 1.125 }, { 7, "Major", 1.125, 2.0 } }, 120.0, uncovered);

    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[0].endTick, 1080);
    ASSERT_EQ (segments[0].notes.size(), 2u);
    EXPECT_EQ (segments[0].notes[0].durationTicks, 1080);
    EXPECT_EQ (segments[0].notes[1].durationTicks, 80);
    ASSERT_EQ (segments[1].notes.size(), 2u);
    EXPECT_EQ (segments[1].notes[0].startTick, 1080);
    EXPECT_EQ (segments[1].notes[0].durationTicks, 840);
    EXPECT_EQ (segments[1].notes[1].startTick, 1080);
    EXPECT_EQ (segments[1].notes[1].durationTicks, 320);

    ASSERT_EQ (uncovered.size(), 1u);
    EXPECT_EQ (uncovered[0].pitch, 72);
    EXPECT_EQ (uncovered[0].startTick, 2500);
}

TEST (ShuffleSuppliedChords, OverlappingChordsNeverTakeANoteTwice)
{
    std::vector<NoteEvent> uncovered;
    const auto segments = ShuffleSegmentDetector::segmentsFromChords (
        melody ({ 0, 600 }), 480, { { 0, "Major", 0.0, 1.0 }, { 5, "Major", 0.5, 1.5 } }, 120.0, uncovered);

    // The chords cover ticks 0 to 960 and 480 to 1440, and the note at 600 lies inside both. A
    // total of 2 shows that only one of them took it.
    int notes = 0;
    for (const auto& segment : segments)
        notes += (int) segment.notes.size();

    EXPECT_EQ (notes, 2);
}

TEST (ShuffleOrder, PositionsFollowTheStartTicks)
{
    const std::vector<Segment> segments { { 1920, 3840, {}, {} }, { 0, 1920, {}, {} }, { 3840, 5760, {}, {} } };
    EXPECT_EQ (ShuffleReorderer::getSegmentOrder (segments), (std::vector<int> { 1, 0, 2 }));
}

TEST (ShuffleOrder, LabelsFollowThePitchContent)
{
    // The first and third segment hold the same three pitches in a different note order and at
    // different ticks. Neither may affect the label, and letters are given out in order of first
    // appearance.
    std::vector<Segment> segments {
        { 0, 1, { note (55, 0, 1), note (48, 0, 1), note (52, 0, 1) }, {} },
        { 1, 2, { note (50, 1, 1) }, {} },
        { 2, 3, { note (48, 2, 1), note (52, 2, 1), note (55, 2, 1) }, {} },
    };
    ShuffleReorderer::labelByContent (segments);

    EXPECT_EQ (segments[0].label, "A");
    EXPECT_EQ (segments[1].label, "B");
    EXPECT_EQ (segments[2].label, "A");
}
} // namespace

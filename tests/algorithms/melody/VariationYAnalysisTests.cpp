/*
 * Feeds small hand-written note lists to MelodyPatternAnalyzer and checks what it reads from them:
 * which notes form chords and which stay melody, the content type, the chord lengths, the key and
 * the contour. Most tests go through analyse, which wraps the notes in a pattern at 480 ticks a
 * quarter, so one beat is 480 ticks. Grouping, snapping and the scale lookup are also called
 * directly, where single boundary values matter. Nothing here draws random numbers.
 */
#include "MelodyTestSupport.h"

#include "algorithms/toolkit/ScaleIntervals.h"
#include "algorithms/melody/MelodyPatternAnalyzer.h"

#include <gtest/gtest.h>

using namespace orvantis::test::melody;
using MidiAlgorithms::NoteEvent;
using Types = MelodyAnalysisTypes;

namespace
{
/** `groups` chord groups of three notes and `singles` single notes, one group or note a beat. */
std::vector<NoteEvent> groupsAndSingles (int groups, int singles)
{
    std::vector<NoteEvent> notes;
    // The beat runs on through both loops: with 3 groups and 4 singles the groups take beats 0 to
    // 2 and the singles beats 3 to 6, so no single falls on a group's tick.
    int beat = 0;

    for (int g = 0; g < groups; ++g, ++beat)
        for (const auto pitch : { 60, 64, 67 })
            notes.push_back ({ pitch, beat * 480, 400, 90, 0 });

    for (int s = 0; s < singles; ++s, ++beat)
        notes.push_back ({ 72, beat * 480, 400, 90, 0 });

    return notes;
}

Types::AnalysisResult analyse (const std::vector<NoteEvent>& notes, const std::vector<Types::PrecomputedChord>& chords = {},
                               double chordTempo = 0.0)
{
    return MelodyPatternAnalyzer::analyzePattern (patternOf (notes), chords, chordTempo);
}

TEST (VariationYAnalysis, NotesInOneGridCellOfATwelfthOfAQuarterFormAGroup)
{
    // Starts 0 and 11 group although they are 11 ticks apart, while 11 and 12 do not although they
    // are neighbours: the fixed boundary at tick 12 decides, not the distance between notes.
    EXPECT_TRUE (MelodyPatternAnalyzer::separateChords ({ { 60, 0, 100, 90, 0 }, { 64, 11, 100, 90, 0 } }, 480).hasChords);
    EXPECT_FALSE (MelodyPatternAnalyzer::separateChords ({ { 60, 11, 100, 90, 0 }, { 64, 12, 100, 90, 0 } }, 480).hasChords);
}

struct ContentCase
{
    int groups;
    int singles;
    int contentType;
};

TEST (VariationYAnalysis, TheShareOfChordGroupsDecidesTheContent)
{
    // Counted in groups, 8 of 9 is chord content, 3 of 7 (0.43) is mixed and 2 of 7 (0.29) is
    // melody, so the lower limit lies between the last two.
    for (const auto& c : { ContentCase { 8, 1, Types::chordContent }, ContentCase { 3, 4, Types::mixedContent },
                           ContentCase { 2, 5, Types::melodyContent }, ContentCase { 0, 1, Types::melodyContent } })
    {
        const auto analysis = analyse (groupsAndSingles (c.groups, c.singles));
        EXPECT_EQ (analysis.contentType, c.contentType) << c.groups << "/" << c.singles;
        EXPECT_EQ (analysis.chordNotes.size(), (size_t) c.groups * 3);
        EXPECT_EQ (analysis.melodyNotes.size(), (size_t) c.singles);
    }
}

TEST (VariationYAnalysis, FoundChordsCountInWholeBeatsAndAreShortOrLong)
{
    const auto shortChords = analyse ({ { 60, 0, 240, 90, 0 }, { 64, 0, 240, 90, 0 } });
    ASSERT_EQ (shortChords.chords.size(), 1u);
    // The length is cut to whole beats: 240 of 480 ticks gives 0, and the 1920 ticks below give 4.
    EXPECT_EQ (shortChords.chords[0].length, 0);
    EXPECT_TRUE (shortChords.shortChords);
    EXPECT_FALSE (shortChords.longChords);

    const auto longChords = analyse ({ { 60, 0, 1920, 90, 0 }, { 64, 0, 1920, 90, 0 } });
    ASSERT_EQ (longChords.chords.size(), 1u);
    EXPECT_EQ (longChords.chords[0].length, 4);
    EXPECT_TRUE (longChords.longChords);
    EXPECT_FALSE (longChords.shortChords);

    // A lone note forms no chord, so neither length flag is set, and a single pitch has a level
    // contour.
    const auto none = analyse ({ { 60, 0, 480, 90, 0 } });
    EXPECT_TRUE (none.chords.empty());
    EXPECT_FALSE (none.shortChords || none.longChords);
    EXPECT_EQ (none.contentType, Types::melodyContent);
    EXPECT_EQ (none.contour, Types::level);
}

TEST (VariationYAnalysis, SuppliedChordsMakeChordContentAndSplitTheNotesByTheirSpans)
{
    // At chord tempo 0 the times are read at 120 BPM: one second is two beats, 960 ticks.
    const std::vector<Types::PrecomputedChord> chords { { 0, "Major", 0.0, 1.0 }, { 5, "Major", 2.0, 3.0 } };
    const auto analysis = analyse (melodyNotes(), chords, 0.0);

    EXPECT_EQ (analysis.contentType, Types::chordContent);
    ASSERT_EQ (analysis.chords.size(), 2u);
    EXPECT_EQ (analysis.chords[1].start, 1920);
    // Supplied chords carry their length in ticks, here one second or 960, unlike the found chords
    // above, whose length counts beats.
    EXPECT_EQ (analysis.chords[1].length, 960);
    EXPECT_TRUE (analysis.longChords);

    // The spans are half open: a note starting at tick 960 or 2880 belongs to the melody.
    for (const auto& n : analysis.chordNotes)
        EXPECT_TRUE ((n.startTick < 960) || (n.startTick >= 1920 && n.startTick < 2880)) << n.startTick;
    for (const auto& n : analysis.melodyNotes)
        EXPECT_FALSE ((n.startTick < 960) || (n.startTick >= 1920 && n.startTick < 2880)) << n.startTick;

    // Both loops would pass on empty lists; the sum shows that no note was lost or put in both.
    EXPECT_EQ (analysis.chordNotes.size() + analysis.melodyNotes.size(), melodyNotes().size());
}

TEST (VariationYAnalysis, TheMelodyIsInCMajorAndItsContourIsRead)
{
    const auto analysis = analyse (melodyNotes());
    EXPECT_EQ (analysis.scaleName, "Major");
    EXPECT_EQ (analysis.keyRoot, 0);

    struct ContourCase
    {
        std::vector<int> pitches;
        int contour;
    };

    // The arch and the valley end on the pitch they began with and turn 7 semitones away; the last
    // line also returns to its start but strays only 2, which still counts as level.
    for (const auto& c : { ContourCase { { 60, 62, 64, 67 }, Types::rising }, ContourCase { { 67, 64, 62, 60 }, Types::falling },
                           ContourCase { { 60, 62, 67, 62, 60 }, Types::arch }, ContourCase { { 67, 64, 60, 64, 67 }, Types::valley },
                           ContourCase { { 60, 62, 61, 60 }, Types::level } })
    {
        std::vector<NoteEvent> notes;
        for (size_t i = 0; i < c.pitches.size(); ++i)
            notes.push_back ({ c.pitches[i], (int) i * 480, 400, 90, 0 });

        EXPECT_EQ (analyse (notes).contour, c.contour);
    }
}

TEST (VariationYAnalysis, APhraseOnDNaturalMinorTonesIsReadOnItsBestRoot)
{
    std::vector<NoteEvent> notes;
    const int pitches[] = { 62, 64, 65, 67, 69, 70, 72, 74, 69, 65, 62 };
    for (int i = 0; i < 11; ++i)
        notes.push_back ({ pitches[i], i * 480, i == 10 ? 1920 : 400, 90, 0 });

    const auto analysis = analyse (notes);
    const auto& intervals = MidiAlgorithms::SCALE_INTERVALS.at (analysis.scaleName);

    // Neither scale nor root is prescribed, only that each note lies in the pair chosen. With root
    // 2, for example, pitch 70 is interval 68 % 12 = 8, the minor sixth.
    for (const auto& n : notes)
        EXPECT_NE (std::find (intervals.begin(), intervals.end(), ((n.pitch - analysis.keyRoot) % 12 + 12) % 12), intervals.end());
}

struct SnapCase
{
    int pitch;
    const char* scale;
    int root;
    int expected;
};

TEST (VariationYSnap, PitchesGoToTheNearestScaleToneInsideTheMidiRange)
{
    // On a tie the lower tone wins: 61 lies between 60 and 62 and gives 60. At the edges the only
    // neighbour in range is taken, so 0 on root 2 goes up to 1 and 127 on root 1 goes down to 126.
    for (const auto& c : { SnapCase { 61, "Major", 0, 60 }, SnapCase { 66, "Major", 0, 65 }, SnapCase { 0, "Major", 2, 1 },
                           SnapCase { 64, "Major", 0, 64 }, SnapCase { 127, "Major", 1, 126 }, SnapCase { -3, "Major", 0, 0 },
                           SnapCase { 140, "Major", 0, 127 }, SnapCase { 63, "Minor", 9, 62 } })
        EXPECT_EQ (MelodyPatternAnalyzer::snapToScale (c.pitch, MidiAlgorithms::SCALE_INTERVALS.at (c.scale), c.root), c.expected)
            << c.pitch << " " << c.scale << " " << c.root;

    // With no intervals there is nothing to snap to, and the pitch is returned as it came.
    EXPECT_EQ (MelodyPatternAnalyzer::snapToScale (61, {}, 0), 61);
}

TEST (VariationYSnap, AnUnknownScaleNameReadsAsMajor)
{
    EXPECT_EQ (MelodyPatternAnalyzer::scaleIntervals ("Blues"), MidiAlgorithms::SCALE_INTERVALS.at ("Major"));
    EXPECT_EQ (MelodyPatternAnalyzer::scaleIntervals ("Dorian"), MidiAlgorithms::SCALE_INTERVALS.at ("Dorian"));
}
} // namespace

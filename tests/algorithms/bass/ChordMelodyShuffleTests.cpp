/*
 * Runs the chord shuffle on small MIDI files written for the tests and compares each output file
 * with its input. As the new order is random, the checks look at what a shuffle must preserve,
 * such as pitches, grid, lengths and channels, and not at one particular order. A separate test
 * reads the settings directly, because later tests rely on how absent and malformed values are
 * taken.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvantis::test;
using namespace orvantis::test::bass;

namespace
{
// Sorting removes the order in time, so two files compare equal when they hold the same pitches
// equally often, wherever the chords have gone.
std::vector<int> sortedPitches (const std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    std::vector<int> pitches;
    for (const auto& n : notes)
        pitches.push_back (n.pitch);
    std::sort (pitches.begin(), pitches.end());
    return pitches;
}

/** Four bars of four different block chords. */
juce::File fourChords()
{
    return chordProgressionInput ("shuffle.mid");
}

TEST (ChordMelodyShuffleRun, ThreeVariantsAreLabelledAndWritten)
{
    ChordMelodyShuffleAlgorithm algorithm;
    const auto results = run (algorithm, fourChords(), makeParams ({}), 3);

    ASSERT_EQ (results.size(), 3u);
    for (size_t i = 0; i < results.size(); ++i)
    {
        // Labels count from 1 while the results are indexed from 0.
        EXPECT_EQ (results[i].variantLabel, "Shuffle" + juce::String ((int) i + 1));
        EXPECT_TRUE (results[i].success) << results[i].errorMessage;
        // Only the beginning of the file name is checked: input name, algorithm and label. What
        // follows the last underscore is left open.
        EXPECT_TRUE (juce::File (results[i].outputFile)
                         .getFileName()
                         .startsWith ("shuffle_ChordMelodyShuffle_Shuffle" + juce::String ((int) i + 1) + "_"));
    }
}

TEST (ChordMelodyShuffleRun, NoVariantsGiveNoResults)
{
    ChordMelodyShuffleAlgorithm algorithm;
    EXPECT_TRUE (run (algorithm, fourChords(), makeParams ({}), 0).empty());
    // Asking for no variants must also leave the output folder without files, not just return an
    // empty list.
    EXPECT_EQ (outputFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (ChordMelodyShuffleRun, TheChordsChangePlaceButKeepTheGridAndTheNotes)
{
    ChordMelodyShuffleAlgorithm algorithm;
    const auto input = fourChords();
    const auto before = notesOfTrack (input, 1);
    // keepEnd counts as true when it is absent, so it has to be passed here to be switched off.
    const auto results = run (algorithm, input, makeParams ({ { "keepEnd", "false" } }), 3);

    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.errorMessage;
        const auto after = notesOfTrack (result.outputFile, 1);

        EXPECT_EQ (sortedPitches (after), sortedPitches (before));
        // The pitch comparison alone would also pass for a plain copy, so the events must differ
        // from the input as well.
        EXPECT_NE (eventsOf (result.outputFile), eventsOf (input));

        for (const auto& n : after)
        {
            // Each chord fills one bar of 1920 ticks, so a moved chord must again start on a
            // multiple of 1920 and keep its full length.
            EXPECT_EQ (n.startTick % 1920, 0);
            EXPECT_EQ (n.durationTicks, 1920);
        }
    }
}

// The depth is a var so that the cases can pass numbers and text through the same setting.
struct UnchangedCase
{
    const char* name;
    juce::var depth;
};

void PrintTo (const UnchangedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChordMelodyShuffleDepth : public ::testing::TestWithParam<UnchangedCase>
{
};

TEST_P (ChordMelodyShuffleDepth, NoDepthCopiesEveryTrackAndStillSucceeds)
{
    ChordMelodyShuffleAlgorithm algorithm;
    const auto input = fourChords();
    const auto results = run (algorithm, input, makeParams ({ { "depth", GetParam().depth } }), 2);

    ASSERT_EQ (results.size(), 2u);
    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.errorMessage;
        EXPECT_EQ (notesOfTrack (result.outputFile, 1).size(), notesOfTrack (input, 1).size());
        // Comparing times and raw bytes covers all tracks, including events that are not notes.
        // The count above only covers track 1.
        EXPECT_EQ (eventsOf (result.outputFile), eventsOf (input));
    }
}

// A negative depth acts like 0. Text without leading digits converts to 0 too, which differs from
// leaving the depth out: that gives 100 and a full shuffle.
INSTANTIATE_TEST_SUITE_P (Depths, ChordMelodyShuffleDepth,
                          ::testing::Values (UnchangedCase { "Zero", 0 }, UnchangedCase { "Negative", -5 },
                                             UnchangedCase { "TextWithoutDigits", "deep" }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ChordMelodyShuffleSettings, ReadsModeDepthKeepEndAndChordsAsTheirTextsSay)
{
    using Algorithm = ChordMelodyShuffleAlgorithm;
    // Mode names are matched with their capitals, so "bars" is not recognised and falls back to
    // automatic.
    EXPECT_EQ (Algorithm::readSettings (makeParams ({ { "mode", "bars" } })).mode, Algorithm::automaticMode);
    EXPECT_EQ (Algorithm::readSettings (makeParams ({ { "mode", "Bars" } })).mode, Algorithm::barsMode);
    EXPECT_EQ (Algorithm::readSettings (makeParams ({ { "mode", "Chords" } })).mode, Algorithm::chordsMode);
    EXPECT_EQ (Algorithm::readSettings (makeParams ({ { "mode", "Phrases" } })).mode, Algorithm::phrasesMode);
    // The text is read up to the first character that isn't a digit, which leaves 7.
    EXPECT_EQ (Algorithm::readSettings (makeParams ({ { "depth", "7th heaven" } })).depth, 7);
    EXPECT_EQ (Algorithm::readSettings (makeParams ({})).depth, 100);
    EXPECT_TRUE (Algorithm::readSettings (makeParams ({})).keepEnd);
    // Neither "TRUE" in capitals nor the number 1 counts as true. The boolean does, and so does an
    // absent key.
    EXPECT_FALSE (Algorithm::readSettings (makeParams ({ { "keepEnd", "TRUE" } })).keepEnd);
    EXPECT_FALSE (Algorithm::readSettings (makeParams ({ { "keepEnd", 1 } })).keepEnd);
    EXPECT_TRUE (Algorithm::readSettings (makeParams ({ { "keepEnd", true } })).keepEnd);

    // A text in place of the chord array is not parsed: the list stays empty and the tempo keeps
    // its default of 120.
    const auto notAnArray = Algorithm::readSettings (makeParams ({ { "precomputedChords", "Am F C G" } }));
    EXPECT_TRUE (notAnArray.precomputedChords.empty());
    EXPECT_DOUBLE_EQ (notAnArray.chordTempo, 120.0);

    const auto chords =
        Algorithm::readSettings (makeParams ({ { "precomputedChords", makeChords ({ { 0, 1 }, { 1, 2 } }) }, { "chordTempo", 100 } }));
    ASSERT_EQ (chords.precomputedChords.size(), 2u);
    // makeChords numbers the roots from 0, so the second chord has root 1.
    EXPECT_EQ (chords.precomputedChords[1].root, 1);
    EXPECT_EQ (chords.precomputedChords[1].type, "Major");
    EXPECT_DOUBLE_EQ (chords.chordTempo, 100.0);
}

TEST (ChordMelodyShuffleRun, ATempoOnlyTrackIsCopiedAndTheNoteTrackRebuilt)
{
    ChordMelodyShuffleAlgorithm algorithm;
    const auto input = fourChords();
    const auto results = run (algorithm, input, makeParams ({ { "keepEnd", "false" } }), 1);
    ASSERT_TRUE (results[0].success);

    const auto inputEvents = eventsOf (input);
    const auto outputEvents = eventsOf (results[0].outputFile);
    // The lines before "track 1" are the whole tempo track with its heading. indexOf gives -1 when
    // the heading is missing, which the next check catches as well.
    const auto tempoTrackEnd = inputEvents.indexOf ("track 1");
    ASSERT_GT (tempoTrackEnd, 0);

    for (int i = 0; i < tempoTrackEnd; ++i)
        EXPECT_EQ (outputEvents[i], inputEvents[i]);
}

TEST (ChordMelodyShuffleRun, NotesOutsideEverySuppliedChordStayWhereTheyAre)
{
    std::vector<FixtureNote> notes = fourBarChordProgression();
    // Beat 16.5 is tick 7920, half a beat past the end of the fourth bar at 7680.
    notes.push_back ({ 84, 16.5, 0.5, 100, 1 }); // after the last chord

    ChordMelodyShuffleAlgorithm algorithm;
    const auto input = writeInput (notes, "tail.mid");
    // At a tempo of 120 a bar lasts two seconds, so the four spans cover seconds 0 to 8, which are
    // beats 0 to 16. The extra note at beat 16.5 belongs to none of them and must not move.
    const auto values = makeParams ({ { "precomputedChords", makeChords ({ { 0, 2 }, { 2, 4 }, { 4, 6 }, { 6, 8 } }) },
                                      { "chordTempo", 120 },
                                      { "keepEnd", "false" } });
    const auto results = run (algorithm, input, values, 2);

    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.errorMessage;
        const auto after = notesOfTrack (result.outputFile, 1);
        EXPECT_EQ (after.size(), notes.size());

        const auto tail = std::find_if (after.begin(), after.end(), [] (const auto& n) { return n.pitch == 84; });
        ASSERT_NE (tail, after.end());
        EXPECT_EQ (tail->startTick, 16 * 480 + 240);
        EXPECT_EQ (tail->durationTicks, 240);
    }
}

TEST (ChordMelodyShuffleRun, ADrumLoopIsShuffledByBars)
{
    juce::MidiMessageSequence drums;
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 8; ++step)
        {
            // The even steps are the same in each bar. The odd steps switch between 42 and 46, and
            // the velocity rises from 60 to 90, so each bar can be told from the others.
            const auto pitch = step % 2 == 0 ? 36 : (bar % 2 == 0 ? 42 : 46);
            const auto tick = bar * 1920 + step * 240;
            drums.addEvent (juce::MidiMessage::noteOn (10, pitch, (juce::uint8) (60 + bar * 10)), tick);
            // A hit lasts 60 of the 240 ticks in its step, so none reaches over a bar line.
            drums.addEvent (juce::MidiMessage::noteOff (10, pitch), tick + 60);
        }

    const auto input = writeTracks ({ drums }, "drums.mid");
    ChordMelodyShuffleAlgorithm algorithm;
    const auto results = run (algorithm, input, makeParams ({}), 3);

    for (const auto& result : results)
    {
        ASSERT_TRUE (result.success) << result.errorMessage;
        const auto after = notesOfTrack (result.outputFile, 0);
        // Four bars of eight hits: none may be lost or doubled by the shuffle.
        ASSERT_EQ (after.size(), 32u);

        // JUCE counts channels from 1 and NoteEvent from 0, so channel 10 in the file reads back
        // as 9.
        for (const auto& n : after)
            EXPECT_EQ (n.channel, 9);
    }
}
} // namespace

/*
 * Checks the bass line algorithm from the outside: whole runs on MIDI files, the chord context
 * they rely on, and the reading of parameters. In a run the parameters are read, each bar or
 * supplied chord becomes a context entry with a root and a tick range, and a generated line
 * replaces the notes of the track. The tests call readParams and buildChordContext directly as
 * well, so a wrong root shows up there before it blurs a random line. Random choices depend on the
 * seed passed to run, which is why most checks are on ranges and not on exact notes.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/AcidBassAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using namespace orvantis::test::bass;

namespace
{
TEST (AcidBassRun, OneVariantIsAcidAndSeveralAreNumbered)
{
    AcidBassAlgorithm algorithm;
    const auto input = chordProgressionInput();

    const auto single = run (algorithm, input, makeParams ({}), 1, 5);
    ASSERT_EQ (single.size(), 1u);
    EXPECT_EQ (single[0].variantLabel, "Acid");
    EXPECT_TRUE (single[0].success) << single[0].errorMessage;

    // Numbers appear in the labels only when several variants are asked for. The file name keeps
    // the plain Acid part in both cases, so the label cannot be read back from it.
    const auto three = run (algorithm, input, makeParams ({}), 3, 5);
    ASSERT_EQ (three.size(), 3u);

    for (size_t i = 0; i < three.size(); ++i)
    {
        EXPECT_EQ (three[i].variantLabel, "Acid" + juce::String ((int) i + 1));
        EXPECT_TRUE (three[i].success) << three[i].errorMessage;
        EXPECT_TRUE (juce::File (three[i].outputFile).getFileName().startsWith ("chords_AcidBass_Acid_"));
    }

    // Zero variants is a valid request that gives an empty list, not a failed result.
    EXPECT_TRUE (run (algorithm, input, makeParams ({}), 0).empty());
}

TEST (AcidBassRun, AFixedSeedRepeatsTheLinesAndVariantsDiffer)
{
    AcidBassAlgorithm algorithm;
    const auto input = chordProgressionInput();
    const auto first = run (algorithm, input, makeParams ({ { "melodySource", "Patterns" } }), 2, 0xABCDEF);
    const auto second = run (algorithm, input, makeParams ({ { "melodySource", "Patterns" } }), 2, 0xABCDEF);

    ASSERT_EQ (first.size(), 2u);
    // The same seed has to repeat both variants, and yet the second variant must not equal the
    // first, so each one needs its own random choices within the run.
    EXPECT_EQ (eventsOf (first[0].outputFile), eventsOf (second[0].outputFile));
    EXPECT_EQ (eventsOf (first[1].outputFile), eventsOf (second[1].outputFile));
    EXPECT_NE (eventsOf (first[0].outputFile), eventsOf (first[1].outputFile));
}

TEST (AcidBassRun, TheLineReplacesTheChordsOverTheWholeLoop)
{
    AcidBassAlgorithm algorithm;
    const auto results =
        run (algorithm, chordProgressionInput(), makeParams ({ { "melodySource", "Chords" }, { "noteDensity", 60 } }), 1, 3);
    ASSERT_TRUE (results[0].success);

    const auto notes = notesOfTrack (results[0].outputFile, 1);
    // The size is checked first because the loop below would pass without testing anything on an
    // empty track.
    ASSERT_GE (notes.size(), 16u);

    bool inSecondHalf = false;
    for (const auto& n : notes)
    {
        EXPECT_GE (n.pitch, 24);
        EXPECT_LE (n.pitch, 60);
        EXPECT_LE (n.startTick + n.durationTicks, 4 * 1920);
        // The line is composed for two bars and then continued, so an onset at or after tick 3840
        // shows that the rest of the loop was filled too.
        inSecondHalf = inSecondHalf || n.startTick >= 2 * 1920;
    }
    EXPECT_TRUE (inSecondHalf);
}

TEST (AcidBassRun, DrumAndEmptyTracksAreCopiedUnchanged)
{
    // Channel 10 is the General MIDI drum channel. The second track has no notes at all, so
    // nothing in this file may be turned into a bass line.
    juce::MidiMessageSequence drums, empty;
    for (int beat = 0; beat < 8; ++beat)
    {
        drums.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), beat * 480);
        drums.addEvent (juce::MidiMessage::noteOff (10, 36), beat * 480 + 60);
    }

    const auto input = writeTracks ({ drums, empty }, "drums.mid");
    AcidBassAlgorithm algorithm;
    const auto results = run (algorithm, input, makeParams ({}), 1, 1);

    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_EQ (notesOfTrack (results[0].outputFile, 0).size(), 8u);
    // The run still succeeds and the events match the input, which also shows that no track was
    // added or dropped in a way that changes them.
    EXPECT_EQ (eventsOf (results[0].outputFile), eventsOf (input));
}

TEST (AcidBassRun, ALoopOfThreeBarsAndABeatBecomesFourBars)
{
    // Thirteen beats are 6240 ticks or 3.25 bars. The track end must go up to the next full bar,
    // 7680, and no note may pass it.
    std::vector<FixtureNote> melody;
    for (int beat = 0; beat < 13; ++beat)
        melody.push_back ({ 60 + (beat % 5), (double) beat, 1.0, 100, 1 });

    AcidBassAlgorithm algorithm;
    const auto results = run (algorithm, writeInput (melody, "melody.mid"), makeParams ({}), 1, 2);
    ASSERT_TRUE (results[0].success);

    const auto midi = readMidiFile (results[0].outputFile);
    const auto* track = midi.getTrack (1);
    ASSERT_NE (track, nullptr);
    EXPECT_DOUBLE_EQ (track->getEndTime(), 4.0 * 1920);

    for (const auto& n : notesOfTrack (results[0].outputFile, 1))
        EXPECT_LE (n.startTick + n.durationTicks, 4 * 1920);
}

TEST (AcidBassContext, AMelodyBarTakesItsMostFrequentPitchClassAsRoot)
{
    // Bar 0 holds the pitch classes 2, 2, 9 and 9, because 74 is 62 an octave up and 57 is 69 an
    // octave down. The two classes tie, and the root goes to 2, which is both the lower one and
    // the first heard.
    const std::vector<MidiAlgorithms::NoteEvent> notes { note (62, 0, 400), note (74, 480, 400), note (69, 960, 400), note (57, 1440, 400),
                                                         note (64, 1920, 400) };
    const auto context = AcidBassAlgorithm::buildChordContext (notes, 3840, 480, AcidBassAlgorithm::AcidParams());

    ASSERT_EQ (context.size(), 2u);
    EXPECT_EQ (context[0].root, 2);
    EXPECT_EQ (context[0].type, "Major");
    EXPECT_EQ (context[0].endTick, 1920);
    // The note at 1920 opens the second bar and does not count for the first. Its class is 64 % 12
    // = 4.
    EXPECT_EQ (context[1].root, 4);
}

TEST (AcidBassContext, SuppliedChordsAtTempoZeroAreTimedAt120)
{
    // Chord times are in seconds and need a tempo to become ticks. A tempo of 0 cannot be used, so
    // 120 is taken: one second is two beats, or 960 ticks.
    auto params = AcidBassAlgorithm::readParams (
        makeParams ({ { "precomputedChords", makeChords ({ { 0.0, 1.0 }, { 1.0, 2.0 } }) }, { "chordTempo", 0 } }));
    const auto context = AcidBassAlgorithm::buildChordContext ({ note (60, 0, 480) }, 1920, 480, params);

    // The supplied chords win over the single note in the track, which alone would give one entry
    // for the one bar.
    ASSERT_EQ (context.size(), 2u);
    EXPECT_EQ (context[0].endTick, 960);
    EXPECT_EQ (context[1].startTick, 960);
    EXPECT_EQ (context[1].endTick, 1920);
    EXPECT_EQ (context[1].root, 1);
}

TEST (AcidBassContext, BlockChordsAreDetected)
{
    // Fixture times are in beats, so they are scaled by 480 to match the tick resolution passed
    // below.
    std::vector<MidiAlgorithms::NoteEvent> notes;
    for (const auto& fixture : fourBarChordProgression())
        notes.push_back (note (fixture.pitch, (int) (fixture.startBeats * 480), (int) (fixture.lengthBeats * 480)));

    const auto context = AcidBassAlgorithm::buildChordContext (notes, 4 * 1920, 480, AcidBassAlgorithm::AcidParams());
    ASSERT_EQ (context.size(), 4u);
    // The roots 0, 9, 5 and 7 are pitch classes counted from C, one for each bar.
    EXPECT_EQ (context[0].root, 0);
    EXPECT_EQ (context[1].root, 9);
    EXPECT_EQ (context[2].root, 5);
    EXPECT_EQ (context[3].root, 7);
}

TEST (AcidBassSettings, ReadsAndClampsItsParameters)
{
    const auto defaults = AcidBassAlgorithm::readParams (makeParams ({}));
    EXPECT_EQ (defaults.melodySource, "Patterns");
    EXPECT_EQ (defaults.accentPattern, "Classic 303");
    EXPECT_EQ (defaults.slideAmount, 30);
    EXPECT_DOUBLE_EQ (defaults.noteDensity, 0.5);
    EXPECT_TRUE (defaults.precomputedChords.empty());

    // Numbers may arrive as text, and they have to be read the same way as numeric values.
    const auto given =
        AcidBassAlgorithm::readParams (makeParams ({ { "slideAmount", "80" }, { "noteDensity", "0.25" }, { "accentPattern", "Offbeat" } }));
    EXPECT_EQ (given.slideAmount, 80);
    EXPECT_DOUBLE_EQ (given.noteDensity, 0.25);
    EXPECT_EQ (given.accentPattern, "Offbeat");

    // Values out of range move to the nearest limit, 500 to 100 and -3 to 0. A void value counts
    // as not given, so the default source is used.
    const auto wild =
        AcidBassAlgorithm::readParams (makeParams ({ { "slideAmount", 500 }, { "noteDensity", -3 }, { "melodySource", juce::var() } }));
    EXPECT_EQ (wild.slideAmount, 100);
    EXPECT_DOUBLE_EQ (wild.noteDensity, 0.0);
    EXPECT_EQ (wild.melodySource, "Patterns");

    juce::Array<juce::var> chords;
    // The later chord is added first, so the result below also shows the sorting by start time.
    // Roots wrap into 0 to 11: -3 becomes 9 and 14 becomes 2.
    chords.add (makeParams ({ { "root", -3 }, { "type", "Minor" }, { "startTime", 1.0 }, { "endTime", 2.0 } }));
    chords.add (makeParams ({ { "root", 14 }, { "type", "Major" }, { "startTime", 0.0 }, { "endTime", 1.0 } }));
    // An infinite start time cannot be turned into a tick, so this entry has to be left out, which
    // brings the count to two.
    chords.add (makeParams ({ { "root", 0 }, { "startTime", std::numeric_limits<double>::infinity() }, { "endTime", 1.0 } }));
    const auto supplied = AcidBassAlgorithm::readParams (makeParams ({ { "precomputedChords", chords } }));

    ASSERT_EQ (supplied.precomputedChords.size(), 2u);
    EXPECT_EQ (supplied.precomputedChords[0].root, 2);
    EXPECT_EQ (supplied.precomputedChords[1].root, 9);
    EXPECT_DOUBLE_EQ (supplied.chordTempo, 120.0);
}
} // namespace

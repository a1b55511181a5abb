/*
 * Tests the drum generator on two levels. Some tests call buildHits through the hits helper and
 * look at raw note events; others run the whole algorithm on a file and read the result back. Both
 * rest on a seeded random generator whose draws pick the patterns, so equal settings and an equal
 * seed must give equal tracks. At 480 ticks per quarter note a bar is 1920 ticks and a step 120.
 */
#include "BandTestSupport.h"

#include "algorithms/band/DrumPatternAlgorithm.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::band;
using DrumPatternLibrary::kPatternTable;

DrumPatternAlgorithm::Settings settingsFor (const juce::var& values)
{
    return DrumPatternAlgorithm::readSettings (values);
}

// A new generator for each call starts the draws afresh, so two calls with the same seed can be
// compared; passing GM_NOTE keeps the user's mapping out.
std::vector<MidiAlgorithms::NoteEvent> hits (const juce::var& values, int bars, juce::uint64 seed, int ticksPerQuarter = 480)
{
    MidiAlgorithms::RandomGenerator random (seed);
    return DrumPatternAlgorithm::buildHits (settingsFor (values), bars, ticksPerQuarter, DrumPatternLibrary::GM_NOTE, random);
}

std::vector<MidiAlgorithms::NoteEvent> ofPitch (const std::vector<MidiAlgorithms::NoteEvent>& notes, int pitch)
{
    std::vector<MidiAlgorithms::NoteEvent> found;
    std::copy_if (notes.begin(), notes.end(), std::back_inserter (found), [pitch] (const auto& n) { return n.pitch == pitch; });
    return found;
}

TEST (DrumPattern, TheSameSeedGivesTheSameTrack)
{
    const auto values = makeParams ({ { "genre", "Techno" }, { "drumDensity", 60 } });
    const auto a = hits (values, 4, 77), b = hits (values, 4, 77);

    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].pitch, b[i].pitch);
        EXPECT_EQ (a[i].startTick, b[i].startTick);
        EXPECT_EQ (a[i].velocity, b[i].velocity);
    }
}

TEST (DrumPattern, SnareOnlyPlaysTheGenresSnareListUnthinnedOnTheDrumChannel)
{
    // With one instrument active, no other part draws before the snare, and a density of 0 must
    // still leave each hit in place.
    const auto notes = hits (makeParams ({ { "genre", "House" }, { "drumPreset", "Snare only" }, { "drumDensity", 0 } }), 2, 5);

    // The first draw picks the pattern; the same generator tells which one.
    MidiAlgorithms::RandomGenerator random (5);
    // A draw of 0.37 picks row 3; the modulo would turn a draw of exactly 1 into row 0 instead of
    // an index past the end.
    const auto& entry = kPatternTable[MusicGenre::House][DrumPatternLibrary::Snare].entries[(int) (random.next() * 10) % 10];
    std::vector<int> expectedTicks;

    // Step 4 of the second bar, for example, lands on 1920 + 4 * 120 = 2400.
    for (int bar = 0; bar < 2; ++bar)
        for (int s = 0; s < 16; ++s)
            if (entry.velocities[(size_t) s] != 0)
                expectedTicks.push_back (bar * 1920 + s * 120);

    ASSERT_EQ (notes.size(), expectedTicks.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].pitch, 38);
        EXPECT_EQ (notes[i].channel, 9);
        EXPECT_EQ (notes[i].durationTicks, 120);
        EXPECT_EQ (notes[i].startTick, expectedTicks[i]);
        // The tick within the bar, divided by 120, gives back the step; played velocities may
        // stray up to 4 from the row.
        EXPECT_NEAR (notes[i].velocity, entry.velocities[(size_t) (notes[i].startTick % 1920 / 120)], 4);
    }
}

TEST (DrumPattern, ADensityOfTwentyKeepsEveryKickAndNineteenThinsIt)
{
    // The same seed in all three runs leaves density as the only difference, so the step from 20
    // to 19 marks where the kick begins to thin.
    const auto full = ofPitch (hits (makeParams ({}), 16, 99), 36);
    const auto twenty = ofPitch (hits (makeParams ({ { "drumDensity", 20 } }), 16, 99), 36);
    const auto nineteen = ofPitch (hits (makeParams ({ { "drumDensity", 19 } }), 16, 99), 36);

    EXPECT_EQ (twenty.size(), full.size());
    EXPECT_LT (nineteen.size(), full.size());
}

TEST (DrumPattern, TheCrashSoundsInTheFirstBarOnly)
{
    // The second bar starts at 1920, so a crash on step 15 of the first bar, at 1800, still
    // passes.
    for (juce::uint64 seed = 1; seed < 20; ++seed)
        for (const auto& crash : ofPitch (hits (makeParams ({ { "genre", "Trap" } }), 8, seed), 49))
            EXPECT_LT (crash.startTick, 1920);
}

TEST (DrumPattern, TheUsersDrumMappingNamesTheNotes)
{
    SettingsManager::getInstance()->setAlgorithmIntParam ("drumMapping", "Kick", 35);
    SettingsManager::getInstance()->setAlgorithmIntParam ("drumMapping", "HiHat Closed", 44);

    const auto notes = DrumPatternAlgorithm::mappedNotes();
    EXPECT_EQ (notes[0], 35);
    EXPECT_EQ (notes[4], 44);
    // Clap gets no setting in this test and shows its General MIDI note.
    EXPECT_EQ (notes[2], 39);
}

struct BarCase
{
    int lastEventTick;
    juce::var numBars;
    int expectedBars;
};

// googletest finds this overload by its name and argument type and uses it to describe a failed
// case.
void PrintTo (const BarCase& c, std::ostream* os)
{
    *os << "last event " << c.lastEventTick << ", numBars " << c.numBars.toString();
}

class DrumPatternBars : public ::testing::TestWithParam<BarCase> {};

TEST_P (DrumPatternBars, FollowTheInputUnlessABarCountIsGiven)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), GetParam().lastEventTick);
    const auto input = writeTracks ({ track }, "bars.mid");

    const auto values = GetParam().numBars.isVoid() ? makeParams ({}) : makeParams ({ { "numBars", GetParam().numBars } });
    DrumPatternAlgorithm drums;
    const auto results = run (drums, input, values, 1, 3);

    ASSERT_EQ (results.size(), 1u);
    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    const auto midi = readMidiFile (juce::File (results[0].outputFile));
    EXPECT_EQ (midi.getTrack (0)->getEndTime(), GetParam().expectedBars * 1920.0);
}

// Without a count the length rounds up to whole bars: 3840 fills two exactly, 3841 needs a third,
// and 0 still gives one. A given count wins over the input and is held between 1 and 256.
INSTANTIATE_TEST_SUITE_P (Lengths, DrumPatternBars, ::testing::Values (
    BarCase { 0, {}, 1 }, BarCase { 3840, {}, 2 }, BarCase { 3841, {}, 3 }, BarCase { 100, 3, 3 },
    BarCase { 100, 100000, 256 }, BarCase { 100, -2, 1 }));

TEST (DrumPattern, SeveralVariantsAreNumberedAndNoneGivesNothing)
{
    const auto input = chordProgressionInput();
    DrumPatternAlgorithm drums;

    const auto three = run (drums, input, makeParams ({}), 3, 11);
    ASSERT_EQ (three.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The numbers start at 1 and appear in the label only; the file name carries the plain
        // "Drums" after the file tag.
        EXPECT_EQ (three[(size_t) i].variantLabel, "Drums" + juce::String (i + 1));
        EXPECT_TRUE (three[(size_t) i].outputFile.contains ("_Drums_Drums_"));
    }

    EXPECT_TRUE (run (drums, input, makeParams ({}), 0).empty());
    EXPECT_EQ (run (drums, input, makeParams ({}), 1)[0].variantLabel, "Drums");
}

TEST (DrumPattern, ATimecodeInputIsReadAtFourHundredEightyTicks)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 3000);
    const auto input = writeTracks ({ track }, "smpte.mid", 0);

    DrumPatternAlgorithm drums;
    const auto results = run (drums, input, makeParams ({}), 1, 8);

    ASSERT_TRUE (results[0].success);
    const auto midi = readMidiFile (juce::File (results[0].outputFile));
    // Timecode has no ticks per quarter note to copy, so the output takes 480.
    EXPECT_EQ (midi.getTimeFormat(), 480);
    EXPECT_GT (countNoteOns (*midi.getTrack (0)), 0);
}

TEST (DrumPattern, AnInputWithoutATempoTrackGetsOneHundredTwentyBeatsPerMinute)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1900);
    DrumPatternAlgorithm drums;

    // The two inputs differ in their first track: an empty one receives a tempo event, while one
    // with notes gets none. Half a second per quarter note is 120 beats per minute.
    const auto withEmptyFirst = run (drums, writeTracks ({ juce::MidiMessageSequence(), track }, "empty-first.mid"), makeParams ({}), 1, 2);
    const auto withNotesFirst = run (drums, writeTracks ({ track }, "notes-first.mid"), makeParams ({}), 1, 2);

    juce::MidiMessageSequence tempos;
    readMidiFile (juce::File (withEmptyFirst[0].outputFile)).findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 1);
    EXPECT_NEAR (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5, 1e-9);

    // findAllTempoEvents adds to the sequence it is given, so without clearing it the first file's
    // event would be counted again.
    tempos.clear();
    readMidiFile (juce::File (withNotesFirst[0].outputFile)).findAllTempoEvents (tempos);
    EXPECT_EQ (tempos.getNumEvents(), 0);
}

TEST (DrumPattern, UnreadableInputsFailWithTheirOwnTexts)
{
    DrumPatternAlgorithm drums;
    const auto garbage = home().getChildFile ("garbage.mid");
    garbage.replaceWithText ("not a MIDI file");

    // A failure still returns a result to carry its message, which makes the index 0 valid: the
    // missing file fails at opening, the text file at parsing.
    EXPECT_EQ (run (drums, home().getChildFile ("missing.mid"), makeParams ({}), 1)[0].errorMessage, "Failed to open source file");
    EXPECT_EQ (run (drums, garbage, makeParams ({}), 1)[0].errorMessage, "Failed to parse source MIDI");
}
} // namespace

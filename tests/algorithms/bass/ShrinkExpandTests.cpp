/*
 * Checks how the time stretch reads its factor, scales a pattern in memory and writes the result
 * as a file. The factor decides both the scaling and the variant's label, so the reading tests
 * check the two together. The scaling tests call scalePattern directly with small tick numbers
 * that can be worked out by hand, and the run tests then cover whole files, including tempo
 * events, an empty track and unreadable input.
 */
#include "BassTestSupport.h"

#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/bass/ShrinkExpandAlgorithm.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvantis::test;
using namespace orvantis::test::bass;

namespace
{
// `values` is a var because the factor may arrive inside an object, as a bare text or number, or
// not at all.
struct FactorCase
{
    const char* name;
    juce::var values;
    double factor;
    const char* label;
};

void PrintTo (const FactorCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShrinkExpandFactorReading : public ::testing::TestWithParam<FactorCase> {};

TEST_P (ShrinkExpandFactorReading, ReadsTheFactorAndNamesTheVariant)
{
    const auto& c = GetParam();
    const auto factor = ShrinkExpandAlgorithm::readFactor (c.values);
    EXPECT_DOUBLE_EQ (factor, c.factor);
    EXPECT_EQ (ShrinkExpandAlgorithm::labelFor (factor), juce::String (c.label));
}

// The factor is only taken when it is close to one that is offered: 2.005 passes and is used as it
// stands, while 2.02 falls back to 1.25. The same fallback catches 1, which would change nothing,
// as well as NaN, text that isn't a number and a missing value. Spaces and a capital X are
// accepted. In the label the decimal point becomes an underscore, so 0.25 gives "0_25x".
INSTANTIATE_TEST_SUITE_P (Factors, ShrinkExpandFactorReading, ::testing::Values (
    FactorCase { "OneX", makeParams ({ { "expansionFactor", "1x" } }), 1.25, "1_25x" },
    FactorCase { "One", makeParams ({ { "expansionFactor", "1" } }), 1.25, "1_25x" },
    FactorCase { "AbsentKey", makeParams ({}), 1.25, "1_25x" },
    FactorCase { "NoObject", juce::var(), 1.25, "1_25x" },
    FactorCase { "TwoWithSpaces", makeParams ({ { "expansionFactor", "  2X  " } }), 2.0, "2x" },
    FactorCase { "TwoPointOhOhFive", makeParams ({ { "expansionFactor", "2.005x" } }), 2.005, "2_005x" },
    FactorCase { "TwoPointOhTwo", makeParams ({ { "expansionFactor", "2.02x" } }), 1.25, "1_25x" },
    FactorCase { "NotANumber", makeParams ({ { "expansionFactor", "fast" } }), 1.25, "1_25x" },
    FactorCase { "NumberHalf", makeParams ({ { "expansionFactor", 0.5 } }), 0.5, "0_5x" },
    FactorCase { "NaN", makeParams ({ { "expansionFactor", std::nan ("") } }), 1.25, "1_25x" },
    FactorCase { "BareTenth", juce::var ("0.1x"), 0.1, "0_1x" },
    FactorCase { "BareQuarter", juce::var ("0.25x"), 0.25, "0_25x" },
    FactorCase { "BareThreeQuarters", juce::var ("0.75x"), 0.75, "0_75x" },
    FactorCase { "BareOneAndAHalf", juce::var ("1.5x"), 1.5, "1_5x" },
    FactorCase { "BareInteger", juce::var (3), 3.0, "3x" },
    FactorCase { "BareDouble", juce::var (4.0), 4.0, "4x" }),
    [] (const auto& info) { return std::string (info.param.name); });

MidiAlgorithms::MidiPattern patternOf (std::vector<MidiAlgorithms::NoteEvent> notes, int length)
{
    MidiAlgorithms::MidiPattern pattern;
    pattern.notes = std::move (notes);
    pattern.lengthTicks = length;
    return pattern;
}

TEST (ShrinkExpandScaling, DoublingEndsANoteOneTickBeforeItsRepetition)
{
    // Doubled, the first note would run from 0 to 960, exactly where the same key is struck again.
    // It is cut to 959 so that its end comes before the new start. The second note has no
    // repetition after it and keeps its 960 ticks up to the new end at 1920.
    auto pattern = patternOf ({ note (60, 0, 480), note (60, 480, 480) }, 960);
    ShrinkExpandAlgorithm::scalePattern (pattern, 2.0);

    ASSERT_EQ (pattern.notes.size(), 2u);
    EXPECT_EQ (pattern.notes[0].startTick, 0);
    EXPECT_EQ (pattern.notes[0].durationTicks, 959);
    EXPECT_EQ (pattern.notes[1].startTick, 960);
    EXPECT_EQ (pattern.notes[1].durationTicks, 960);
    EXPECT_EQ (pattern.lengthTicks, 1920);
}

TEST (ShrinkExpandScaling, RepetitionsOneTickLaterOrOnOtherKeysChangeNothing)
{
    // The second note still starts at tick 1 after scaling, since 1.25 rounds to 1. Ending the
    // first note one tick before it would leave no length, so the first keeps 100 * 1.25 = 125.
    // The 62 is another key and the last 60 is on another channel, so neither counts as a
    // repetition.
    auto pattern = patternOf ({ note (60, 0, 100), note (60, 1, 100), note (62, 10, 100), note (60, 20, 100, 100, 1) }, 200);
    ShrinkExpandAlgorithm::scalePattern (pattern, 1.25);

    EXPECT_EQ (pattern.notes[1].startTick, 1);
    EXPECT_EQ (pattern.notes[0].durationTicks, 125);
    EXPECT_EQ (pattern.notes[2].durationTicks, 125);
}

TEST (ShrinkExpandScaling, ShrinkingKeepsEveryNoteAtLeastOneTickAndCutsAtTheNewEnd)
{
    auto pattern = patternOf ({ note (60, 0, 4), note (62, 500, 2000) }, 1100);
    ShrinkExpandAlgorithm::scalePattern (pattern, 0.1);

    EXPECT_EQ (pattern.lengthTicks, 110);
    // 4 * 0.1 rounds to 0 and is raised to 1, so the note doesn't vanish.
    EXPECT_EQ (pattern.notes[0].durationTicks, 1);
    EXPECT_EQ (pattern.notes[1].startTick, 50);
    // The scaled note would last 200 ticks from tick 50, but the pattern now ends at 110, which
    // leaves 60.
    EXPECT_EQ (pattern.notes[1].durationTicks, 60);
}

TEST (ShrinkExpandScaling, HalvesRoundAwayFromZero)
{
    auto pattern = patternOf ({ note (60, 5, 3) }, 10);
    ShrinkExpandAlgorithm::scalePattern (pattern, 0.5);

    // 5 * 0.5 = 2.5 becomes 3 and 3 * 0.5 = 1.5 becomes 2. Rounding to the even number would give
    // 2 for the start.
    EXPECT_EQ (pattern.notes[0].startTick, 3);
    EXPECT_EQ (pattern.notes[0].durationTicks, 2);
}

TEST (ShrinkExpandRun, ThreeVariationsStillGiveOneResult)
{
    ShrinkExpandAlgorithm algorithm;
    const auto results = run (algorithm, chordProgressionInput(), makeParams ({ { "expansionFactor", "2x" } }), 3);

    // The output depends on the factor alone, so asking for more variations doesn't add results.
    ASSERT_EQ (results.size(), 1u);
    EXPECT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_EQ (results[0].variantLabel, "2x");
    EXPECT_TRUE (juce::File (results[0].outputFile).getFileName().startsWith ("chords_ShrinkExpand_2x_"));
}

TEST (ShrinkExpandRun, TempoEventsMoveAndKeepTheirTempo)
{
    // The empty track is there to check that it is still written and the track numbers don't
    // shift.
    juce::MidiMessageSequence tempoTrack, noteTrack, emptyTrack;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 960);
    noteTrack.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    noteTrack.addEvent (juce::MidiMessage::noteOff (1, 60), 480);
    const auto input = writeTracks ({ tempoTrack, noteTrack, emptyTrack }, "tempo.mid");

    ShrinkExpandAlgorithm algorithm;
    const auto results = run (algorithm, input, juce::var ("2x"), 1);
    ASSERT_TRUE (results[0].success) << results[0].errorMessage;

    const auto midi = readMidiFile (results[0].outputFile);
    ASSERT_EQ (midi.getNumTracks(), 3);

    const auto* tempo = midi.getTrack (0);
    int tempoEvents = 0;

    for (const auto* holder : *tempo)
    {
        if (! holder->message.isTempoMetaEvent())
            continue;

        ++tempoEvents;
        // The event at tick 0 can't show whether it was scaled, so only the later one is checked:
        // it moves from 960 to 1920 but keeps 400000 microseconds, or 0.4 seconds, per quarter.
        // The stretch comes from the ticks and not from a changed tempo.
        if (holder->message.getTimeStamp() > 0)
        {
            EXPECT_DOUBLE_EQ (holder->message.getTimeStamp(), 1920.0);
            EXPECT_NEAR (holder->message.getTempoSecondsPerQuarterNote(), 0.4, 1e-9);
        }
    }

    EXPECT_EQ (tempoEvents, 2);
    // The written file may carry an end marker in the empty track, but nothing else.
    for (const auto* holder : *midi.getTrack (2))
        EXPECT_TRUE (holder->message.isEndOfTrackMetaEvent());

    const auto notes = notesOfTrack (results[0].outputFile, 1);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].durationTicks, 960);
}

TEST (ShrinkExpandRun, AFileThatIsNotMidiFailsWithItsLabel)
{
    const auto input = home().getChildFile ("notes.mid");
    // The name ends in .mid but the content is plain text, so the failure comes from parsing and
    // not from a missing file.
    input.replaceWithText ("these are not notes");

    ShrinkExpandAlgorithm algorithm;
    const auto results = run (algorithm, input, juce::var ("0.5x"), 1);

    ASSERT_EQ (results.size(), 1u);
    EXPECT_FALSE (results[0].success);
    EXPECT_EQ (results[0].errorMessage, "Failed to parse MIDI file");
    // The label comes from the factor and not from the file, so even a failed run can be assigned
    // to its variant.
    EXPECT_EQ (results[0].variantLabel, "0_5x");
    EXPECT_TRUE (results[0].outputFile.isEmpty());
    EXPECT_EQ (outputFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}
} // namespace

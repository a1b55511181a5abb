/*
 * Checks the Markov model from its smallest measures up to a whole generated melody. Duration
 * classes and bar positions form part of each state, states and their counted successions form the
 * transition table, and the walk takes that table together with the source notes and a seeded
 * generator. Key detection and the weighted choice are called directly with small hand-made
 * inputs. Expected values are worked out for 480 ticks per quarter note, so a bar of four beats
 * has 1920 ticks. Repeatable results depend on each test building its own generator from a fixed
 * seed.
 */
#include "MelodyTestSupport.h"

#include "algorithms/melody/MarkovChainModel.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using namespace orvantis::test::melody;
using MidiAlgorithms::NoteEvent;

namespace
{
struct DurationCase
{
    int duration;
    int expectedClass;
};

TEST (MarkovChainMeasures, DurationClassesSplitAtTheSixteenthEighthAndQuarter)
{
    // Each limit is tested on both sides and belongs to the shorter class: at 480 ticks per
    // quarter, 120 is still class 0 and 121 is class 1. Class 3 has no upper limit, so 5000 lands
    // there too.
    for (const auto& c : { DurationCase { 1, 0 }, DurationCase { 120, 0 }, DurationCase { 121, 1 }, DurationCase { 240, 1 },
                           DurationCase { 241, 2 }, DurationCase { 480, 2 }, DurationCase { 481, 3 }, DurationCase { 5000, 3 } })
        EXPECT_EQ (MarkovChainModel::durationClass (c.duration, 480), c.expectedClass) << c.duration;
}

TEST (MarkovChainMeasures, BarPositionIsTheEighthOfTheFourBeatBar)
{
    EXPECT_EQ (MarkovChainModel::barPosition (0, 480), 0);
    EXPECT_EQ (MarkovChainModel::barPosition (239, 480), 0);
    EXPECT_EQ (MarkovChainModel::barPosition (240, 480), 1);
    EXPECT_EQ (MarkovChainModel::barPosition (1919, 480), 7);
    // Whole bars drop out before the eighth is counted: 6720 ticks leave 960 in the bar, and 960 /
    // 240 = 4.
    EXPECT_EQ (MarkovChainModel::barPosition (1920 * 3 + 960, 480), 4);
    // A tick before zero wraps into the bar before it: -240 counts as 1680, which is eighth 7, not
    // a negative position.
    EXPECT_EQ (MarkovChainModel::barPosition (-240, 480), 7);
}

TEST (MarkovChainTable, CountsRepeatedSuccessionsAndNormalisesThem)
{
    // C on a bar line, D on beat 2, twice, then E: the state "C on the bar" is followed by the
    // same D twice; that D is followed once by C and once by E.
    const std::vector<NoteEvent> notes {
        { 60, 0, 400, 100, 0 }, { 62, 480, 400, 100, 0 }, { 60, 1920, 400, 100, 0 }, { 62, 2400, 400, 100, 0 }, { 64, 3840, 400, 100, 0 }
    };
    // Five notes give four successions, C to D, D to C, C to D and D to E, but only two distinct
    // states have a successor. E ends the list, so it appears as a successor and never as a key of
    // the table.
    const auto table = MarkovChainModel::buildTransitionTable (notes, 480);
    ASSERT_EQ (table.size(), 2u);

    // The second value is the distance to the next note's start: 480 - 0 for C and 1920 - 480 =
    // 1440 for D. The length of 400 ticks gives class 2, and D at tick 480 sits on eighth 2. The
    // second C and D give equal states, which is why they are counted together.
    const MarkovChainModel::MarkovState onTheBar { 60, 480, 0, 2, 0 }, onBeatTwo { 62, 1440, 0, 2, 2 };
    ASSERT_EQ (table.count (onTheBar), 1u);
    ASSERT_EQ (table.at (onTheBar).size(), 1u);
    EXPECT_TRUE (table.at (onTheBar)[0].next == onBeatTwo);
    EXPECT_DOUBLE_EQ (table.at (onTheBar)[0].probability, 1.0);

    ASSERT_EQ (table.count (onBeatTwo), 1u);
    const auto& successors = table.at (onBeatTwo);
    ASSERT_EQ (successors.size(), 2u);
    EXPECT_TRUE (successors[0].next == (MarkovChainModel::MarkovState { 60, 480, 0, 2, 0 }));
    EXPECT_TRUE (successors[1].next == (MarkovChainModel::MarkovState { 64, 0, 0, 2, 0 }));
    EXPECT_DOUBLE_EQ (successors[0].probability, 0.5);
    EXPECT_DOUBLE_EQ (successors[1].probability, 0.5);
}

TEST (MarkovChainTable, TwoNotesGiveOneStateWithOneTransition)
{
    const auto table = MarkovChainModel::buildTransitionTable ({ { 60, 0, 240, 90, 0 }, { 67, 240, 240, 70, 0 } }, 480);

    ASSERT_EQ (table.size(), 1u);
    const auto& [state, successors] = *table.begin();
    EXPECT_EQ (state.pitch, 60);
    EXPECT_EQ (state.interval, 240);
    EXPECT_EQ (state.velocityDelta, 0);
    ASSERT_EQ (successors.size(), 1u);
    EXPECT_EQ (successors[0].next.pitch, 67);
    // The last note has no following start to measure to, so its interval is 0. Its velocity
    // change is taken from the note before: 70 - 90 = -20.
    EXPECT_EQ (successors[0].next.interval, 0);
    EXPECT_EQ (successors[0].next.velocityDelta, -20);
    EXPECT_EQ (successors[0].next.barPosition, 1);
}

TEST (MarkovChainKey, DetectsTheKeyAndItsScale)
{
    const auto key = MarkovChainModel::detectKey (melodyNotes());
    EXPECT_EQ (key.tonic, 0);
    EXPECT_TRUE (key.isMajor);
    EXPECT_EQ (key.scale, (std::array<int, 7> { 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_TRUE (key.isTriadTone (4));
    EXPECT_FALSE (key.isTriadTone (2));
    EXPECT_TRUE (key.isScaleTone (2));
    EXPECT_FALSE (key.isScaleTone (1));
}

TEST (MarkovChainKey, ALowConfidenceEstimateIsLoggedAndStillUsed)
{
    // Logging is switched on before the key is detected, because the test looks for a line written
    // during that call. The tonic is a pitch class, so the single note 61 gives 61 - 60 = 1.
    enableDebugLogging();
    const auto key = MarkovChainModel::detectKey ({ { 61, 0, 100, 100, 0 } });
    EXPECT_EQ (key.tonic, 1);
    EXPECT_TRUE (logContains ("Markov: low-confidence key estimate; using 1 "));
}

class MarkovWalk : public ::testing::TestWithParam<juce::uint64>
{
};

TEST_P (MarkovWalk, KeepsTheSourceRhythmRangeAndChannelsFromTickZero)
{
    auto source = melodyNotes();
    // The shift makes the source start at tick 240, so the result shows that only the first
    // generated note is moved to zero. The others keep the shifted start ticks of their source
    // notes, which is why the loop below begins at index 1.
    for (auto& n : source)
        n.startTick += 240;

    const auto table = MarkovChainModel::buildTransitionTable (source, 480);
    MidiAlgorithms::RandomGenerator random (GetParam());
    MarkovChainModel::MarkovParams params;
    params.creativity = 0.9;

    const auto generated = MarkovChainModel::generateMarkovSequence (source, table, params, 480, random);

    ASSERT_GE (generated.size(), 2u);
    ASSERT_LE (generated.size(), source.size());
    EXPECT_EQ (generated[0].startTick, 0);
    EXPECT_EQ (generated[0].pitch, source[0].pitch);

    for (size_t i = 1; i < generated.size(); ++i)
    {
        EXPECT_EQ (generated[i].startTick, source[i].startTick);
        EXPECT_EQ (generated[i].durationTicks, source[i].durationTicks);
        EXPECT_EQ (generated[i].channel, source[i].channel);
        // The lowest and highest pitches of the source are 60 and 72, so the walk may not leave
        // that range even at a creativity of 0.9.
        EXPECT_GE (generated[i].pitch, 60);
        EXPECT_LE (generated[i].pitch, 72);
        EXPECT_GE (generated[i].velocity, 1);
        EXPECT_LE (generated[i].velocity, 127);
    }
}

TEST_P (MarkovWalk, RepeatsItselfFromOneSeed)
{
    const auto source = melodyNotes();
    const auto table = MarkovChainModel::buildTransitionTable (source, 480);
    // Two generators are needed because a walk advances the one it is given. A second walk on the
    // same generator would begin from a different state and could differ.
    MidiAlgorithms::RandomGenerator first (GetParam()), second (GetParam());
    const MarkovChainModel::MarkovParams params;

    EXPECT_EQ (describe (MarkovChainModel::generateMarkovSequence (source, table, params, 480, first)),
               describe (MarkovChainModel::generateMarkovSequence (source, table, params, 480, second)));
}

INSTANTIATE_TEST_SUITE_P (Seeds, MarkovWalk, ::testing::Values (1u, 2u, 77u, 123456789u));

// A plain TEST runs once and has no GetParam, although it shares its suite name with the fixture
// above. The table is empty here: a lone note needs no transition, and all but its start tick
// comes back unchanged.
TEST (MarkovWalk, ASingleNoteComesBackAtTickZero)
{
    MidiAlgorithms::RandomGenerator random (3);
    const std::vector<NoteEvent> source { { 64, 300, 200, 90, 2 } };
    const auto generated = MarkovChainModel::generateMarkovSequence (source, {}, {}, 480, random);

    ASSERT_EQ (generated.size(), 1u);
    EXPECT_EQ (describe (generated), describe ({ { 64, 0, 200, 90, 2 } }));
}

TEST (MarkovWalk, TwoNotesGiveTwoNotesWithTheSecondFromTheChainOrAJump)
{
    const std::vector<NoteEvent> source { { 60, 0, 480, 90, 0 }, { 67, 480, 480, 80, 0 } };
    const auto table = MarkovChainModel::buildTransitionTable (source, 480);

    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto generated = MarkovChainModel::generateMarkovSequence (source, table, {}, 480, random);
        ASSERT_EQ (generated.size(), 2u);
        EXPECT_TRUE (generated[1].pitch == 60 || generated[1].pitch == 67);
        EXPECT_EQ (generated[1].startTick, 480);
    }
}

TEST (MarkovWalk, TwentyNotesEndingOnTheirPhrasePointGiveNineteen)
{
    // Twenty even quarter notes: the last note's phrase point always lies within reach of the
    // target, and the length rule takes its index.
    std::vector<NoteEvent> source;
    // The pitches step by five semitones within an octave and repeat after twelve notes. The
    // expected size of 19 is the zero-based index of the last note, used as a length.
    for (int i = 0; i < 20; ++i)
        source.push_back ({ 60 + (i * 5) % 12, i * 480 + 120, 400, 90, 0 });

    const auto table = MarkovChainModel::buildTransitionTable (source, 480);

    for (juce::uint64 seed = 1; seed <= 10; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        EXPECT_EQ (MarkovChainModel::generateMarkovSequence (source, table, {}, 480, random).size(), 19u) << seed;
    }
}

TEST (MarkovChoice, WithOneSuccessorTheChoiceIsIt)
{
    const std::vector<MarkovChainModel::Transition> transitions { { { 62, 480, 0, 2, 1 }, 1.0 } };
    MidiAlgorithms::RandomGenerator random (9);

    const auto& chosen = MarkovChainModel::chooseWeightedRandomWithTonality (transitions, { 62, 62 }, {}, {}, random);
    EXPECT_EQ (chosen.next.pitch, 62);
}

TEST (MarkovChoice, TheNucleusLeavesOutTheRareTail)
{
    // 0.95 of the mass on one successor: with top-p 0.9 the tail of 0.05 is never chosen.
    const std::vector<MarkovChainModel::Transition> transitions { { { 61, 0, 0, 0, 0 }, 0.05 }, { { 60, 0, 0, 0, 0 }, 0.95 } };
    MarkovChainModel::MarkovParams params;
    // Tonality is taken out of the choice so that the listed probabilities decide it. The likely
    // successor stands second in the list, so picking the first entry by default would fail.
    params.tonalityStrength = 0.0;
    MidiAlgorithms::RandomGenerator random (11);

    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (MarkovChainModel::chooseWeightedRandomWithTonality (transitions, {}, {}, params, random).next.pitch, 60);
}

TEST (MarkovChoice, EqualWeightsKeepTheirListOrderSoOneSeedGivesOneChoice)
{
    const std::vector<MarkovChainModel::Transition> transitions { { { 60, 0, 0, 0, 0 }, 0.5 }, { { 64, 0, 0, 0, 0 }, 0.5 } };
    MarkovChainModel::MarkovParams params;
    // The first weight of 0.5 already reaches the limit of 0.5, so the nucleus closes before the
    // second entry. One generator serves all fifty choices, so the constant result does not come
    // from repeating the same draw.
    params.topP = 0.5;
    MidiAlgorithms::RandomGenerator random (5);

    // The nucleus is the first of the two equal weights, in the order of the list.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (MarkovChainModel::chooseWeightedRandomWithTonality (transitions, {}, {}, params, random).next.pitch, 60);
}
} // namespace

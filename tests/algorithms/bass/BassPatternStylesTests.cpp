/*
 * Checks the bass lines that BassPatternStyles builds from chord groups, and the octave, velocity
 * and pitch bend changes that BassPostProcessor makes to finished notes. The tests build their
 * groups and notes by hand and give the random steps a generator with a known seed, so a failure
 * can be repeated. Where the outcome depends on the draws, a test runs many seeds and checks a
 * limit or the set of results seen. With 480 ticks to the quarter, a bar of four quarters is 1920
 * ticks, a sixteenth 120 and an eighth 240.
 */
#include "BassTestSupport.h"

#include "algorithms/bass/BassPatternStyles.h"
#include "algorithms/bass/BassPostProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace orvantis::test::bass;
using MidiAlgorithms::NoteEvent;
using Group = BassFromChordAlgorithm::ChordGroup;
using Params = BassFromChordAlgorithm::BassGenerationParams;

namespace
{
// All notes share one start and length, so longestDuration is simply that length. chordsHeldUntil
// later moves endTick on its own to make the notes outlast their group.
Group groupOf (std::initializer_list<int> pitches, int start, int duration, int hint = -1)
{
    Group group;
    group.startTick = start;
    group.endTick = start + duration;
    group.rootHint = hint;
    group.longestDuration = duration;

    for (auto pitch : pitches)
        group.notes.push_back (note (pitch, start, duration, 100));

    return group;
}

// Fields not set here keep their defaults. The slide tests set slideDensity themselves on the
// returned copy.
Params paramsFor (int style, double density)
{
    Params params;
    params.style = style;
    params.density = density;
    params.ticksPerQuarter = 480;
    return params;
}

TEST (BassWalking, ALeapToTheNextChordGetsAPassingNote)
{
    MidiAlgorithms::RandomGenerator generator (11);
    const auto notes = BassPatternStyles::walking ({ groupOf ({ 48, 52, 55 }, 0, 1920), groupOf ({ 53, 57, 60 }, 1920, 1920) },
                                                   paramsFor (BassFromChordAlgorithm::walkingStyle, 1.0), generator);

    ASSERT_EQ (notes.size(), 3u);
    // The first chord's 1920 ticks are split in half: the root sounds for 960 and the passing note
    // fills the other 960 before the next root, 53.
    EXPECT_EQ (notes[0].pitch, 48);
    EXPECT_EQ (notes[0].durationTicks, 960);
    // Both accepted pitches lie between the roots 48 and 53. Which one comes out is left open, so
    // the test doesn't depend on the generator's draw.
    EXPECT_TRUE (notes[1].pitch == 49 || notes[1].pitch == 50);
    EXPECT_EQ (notes[1].startTick, 960);
    EXPECT_EQ (notes[1].durationTicks, 960);
    EXPECT_EQ (notes[1].velocity, 80);
    EXPECT_EQ (notes[2].pitch, 53);
}

TEST (BassWalking, TheSameChordTwiceGetsNoPassingNote)
{
    MidiAlgorithms::RandomGenerator generator (11);
    const auto notes = BassPatternStyles::walking ({ groupOf ({ 48, 52, 55 }, 0, 1920), groupOf ({ 48, 52, 55 }, 1920, 1920) },
                                                   paramsFor (BassFromChordAlgorithm::walkingStyle, 1.0), generator);

    ASSERT_EQ (notes.size(), 2u);
    // With no leap to bridge, the root keeps the full 1920 ticks instead of giving up its second
    // half.
    EXPECT_EQ (notes[0].durationTicks, 1920);
}

TEST (BassWalking, ZeroDensityLeavesOnlyTheNotesBeforeAPassingNoteAudible)
{
    MidiAlgorithms::RandomGenerator generator (5);
    const auto notes = BassPatternStyles::walking ({ groupOf ({ 48, 52, 55 }, 0, 1920), groupOf ({ 53, 57, 60 }, 1920, 1920) },
                                                   paramsFor (BassFromChordAlgorithm::walkingStyle, 0.0), generator);

    // Density 0 doesn't shorten the list: the last note is still there, but with a length of 0.
    // Code that uses the result of walking must be ready for such notes.
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].durationTicks, 960);
    EXPECT_EQ (notes[1].durationTicks, 960);
    EXPECT_EQ (notes[2].durationTicks, 0);
}

TEST (BassRolling, SixteenthsAlternateLowestAndHighest)
{
    MidiAlgorithms::RandomGenerator generator (21);
    const auto notes = BassPatternStyles::rolling ({ groupOf ({ 40, 47, 52 }, 0, 1920) },
                                                   paramsFor (BassFromChordAlgorithm::rolling16thStyle, 1.0), generator);

    // 1920 ticks in steps of 120 make 16 notes.
    ASSERT_EQ (notes.size(), 16u);

    for (size_t j = 0; j < notes.size(); ++j)
    {
        EXPECT_EQ (notes[j].pitch, j % 2 == 0 ? 40 : 52);
        EXPECT_EQ (notes[j].startTick, (int) j * 120);
        // The gate is one tick shorter than the step, so a note has ended before the next one
        // starts.
        EXPECT_EQ (notes[j].durationTicks, 119);
        // The upper notes are played more softly, around 75 against 100. The tolerance of 5 leaves
        // room for random variation of the velocity.
        EXPECT_NEAR (notes[j].velocity, j % 2 == 0 ? 100 : 75, 5);
    }
}

TEST (BassRolling, ZeroDensityKeepsOnlyTheFirstStep)
{
    MidiAlgorithms::RandomGenerator generator (21);
    const auto notes = BassPatternStyles::rolling ({ groupOf ({ 40, 47, 52 }, 0, 1920) },
                                                   paramsFor (BassFromChordAlgorithm::rolling16thStyle, 0.0), generator);
    // The step at tick 0 survives even at density 0, so the chord still gets a bass note at its
    // start.
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].startTick, 0);
}

TEST (BassRolling, ASingleHeldNoteAlternatesWithItsOctave)
{
    MidiAlgorithms::RandomGenerator generator (2);
    const auto notes =
        BassPatternStyles::rolling ({ groupOf ({ 40 }, 0, 1920) }, paramsFor (BassFromChordAlgorithm::rolling8thStyle, 1.0), generator);

    // 1920 ticks in steps of 240 make 8 notes. The chord has no second pitch to alternate with, so
    // 40 + 12 = 52 takes that place.
    ASSERT_EQ (notes.size(), 8u);
    for (size_t j = 0; j < notes.size(); ++j)
        EXPECT_EQ (notes[j].pitch, j % 2 == 0 ? 40 : 52);
}

TEST (BassRolling, AHighChordIsBroughtDownIntoTheBass)
{
    MidiAlgorithms::RandomGenerator generator (2);
    const auto notes = BassPatternStyles::rolling ({ groupOf ({ 72, 76, 79 }, 0, 960) },
                                                   paramsFor (BassFromChordAlgorithm::rolling8thStyle, 1.0), generator);
    ASSERT_FALSE (notes.empty());
    // Lowest and highest both drop by an octave, 72 to 60 and 79 to 67, so the distance between
    // them stays the same.
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_EQ (notes[1].pitch, 67);
}

/** `count` chords a `gap` apart, each held until `end`. */
std::vector<Group> chordsHeldUntil (int count, int gap, int end)
{
    std::vector<Group> groups;
    for (int i = 0; i < count; ++i)
    {
        // The pitches rise by a semitone per chord and start again after five, so neighbouring
        // chords never share a root.
        auto group = groupOf ({ 40 + i % 5, 47 + i % 5 }, i * gap, end - i * gap);
        // The group ends where the next one begins while its notes and longestDuration still reach
        // `end`. For two chords 1920 apart held until 5760, the first has endTick 1920 but a
        // longestDuration of 5760. This difference is what makes the lines overlap.
        group.endTick = (i + 1) * gap;
        groups.push_back (group);
    }
    return groups;
}

// Chords held on over later ones lay their steady lines over each other. A few may (a chord held
// over the next one, as legato playing does), but chords each held to the phrase's end would lay
// one line per chord across all of it: then each line stops at the next chord and the bass plays
// one line at a time.
TEST (BassSteadyLines, ChordsEachHeldToTheEndPlayOneLineAtATimeAndAFewOverlapsStay)
{
    // `step` is the style's grid in ticks at full density, from which the largest note count of a
    // single line is worked out.
    struct Case
    {
        int style;
        int step;
    };

    for (const auto c : { Case { BassFromChordAlgorithm::rolling8thStyle, 240 }, Case { BassFromChordAlgorithm::rolling16thStyle, 120 },
                          Case { BassFromChordAlgorithm::tamrixStyle, 120 } })
    {
        const auto params = paramsFor (c.style, 1.0);
        const auto end = 96 * 1920;

        MidiAlgorithms::RandomGenerator generator (5);
        const auto held = BassPatternStyles::generate (chordsHeldUntil (12, 8 * 1920, end), params, generator);
        // A single line of eighths over 96 bars has at most 184320 / 240 = 768 notes, and one
        // extra per chord is allowed. Twelve eighth lines each running to the end would come to
        // 4992, far above the limit of 780.
        EXPECT_LE ((int) held.size(), end / c.step + 12) << c.style;
        // The search looks for a neighbouring pair that doesn't move forward in time. Finding none
        // means the starts rise strictly, so no two notes begin together.
        EXPECT_EQ (std::adjacent_find (held.begin(), held.end(),
                                       [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick >= b.startTick; }),
                   held.end())
            << c.style;

        // One chord held over the next for two bars: its line runs on under the next one's.
        MidiAlgorithms::RandomGenerator again (5);
        // A fresh generator with the same seed keeps this part independent of how many numbers the
        // first call drew. The first chord is 40 and 47, the second 41 and 48, so a note of 40's
        // pitch class from tick 1920 on shows the first line still running.
        const auto legato = BassPatternStyles::generate (chordsHeldUntil (2, 1920, 3 * 1920), params, again);
        const auto underTheNext = std::count_if (legato.begin(), legato.end(),
                                                 [] (const NoteEvent& n) { return n.startTick >= 1920 && (n.pitch % 12) == 40 % 12; });
        EXPECT_GT (underTheNext, 0) << c.style;
    }
}

struct TamrixCase
{
    const char* name;
    double density;
    int step;
    int duration;
};

// GoogleTest finds this overload through the parameter's namespace and prints the name in its
// messages instead of the raw bytes of the struct.
void PrintTo (const TamrixCase& c, std::ostream* os)
{
    *os << c.name;
}

class BassTamrix : public ::testing::TestWithParam<TamrixCase>
{
};

TEST_P (BassTamrix, StepsAndGateFollowTheDensity)
{
    const auto& c = GetParam();

    // Which steps sound may change with the seed, so the checks cover only what must hold for
    // every seed: a note at tick 0, starts on the grid, the gate and the pitch.
    for (juce::uint64 seed = 1; seed <= 10; ++seed)
    {
        MidiAlgorithms::RandomGenerator generator (seed);
        const auto notes = BassPatternStyles::tamrix ({ groupOf ({ 40 }, 0, 1920) },
                                                      paramsFor (BassFromChordAlgorithm::tamrixStyle, c.density), generator);

        ASSERT_FALSE (notes.empty());
        EXPECT_EQ (notes[0].startTick, 0);

        for (const auto& n : notes)
        {
            EXPECT_EQ (n.startTick % c.step, 0);
            EXPECT_EQ (n.durationTicks, c.duration);
            // There is no following chord to lead to, so no approach note can bring in a pitch
            // other than 40.
            EXPECT_EQ (n.pitch, 40);
        }
    }
}

// A density of 0.8 gives sixteenth steps and 0.3 eighth steps, each with a gate one tick short of
// the step. The density at which the grid changes is not pinned down here.
INSTANTIATE_TEST_SUITE_P (Densities, BassTamrix,
                          ::testing::Values (TamrixCase { "Dense", 0.8, 120, 119 }, TamrixCase { "Sparse", 0.3, 240, 239 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BassTamrix, ALeapGetsAnApproachNoteAnEighthTripletBefore)
{
    MidiAlgorithms::RandomGenerator generator (4);
    const auto notes = BassPatternStyles::tamrix ({ groupOf ({ 40 }, 0, 1920), groupOf ({ 47 }, 1920, 1920) },
                                                  paramsFor (BassFromChordAlgorithm::tamrixStyle, 0.8), generator);

    // An eighth triplet is 480 / 3 = 160 ticks, so the approach starts at 1920 - 160 = 1760. That
    // is not a multiple of 120, so a step of the grid can't be mistaken for it.
    const auto approach = std::find_if (notes.begin(), notes.end(), [] (const NoteEvent& n) { return n.startTick == 1760; });
    ASSERT_NE (approach, notes.end());
    // The approach comes from a semitone below the next root, 47, and lasts exactly until that
    // root starts.
    EXPECT_EQ (approach->pitch, 46);
    EXPECT_EQ (approach->durationTicks, 160);
    EXPECT_EQ (approach->velocity, 70);
}

TEST (BassOctavePlacement, TheLowestNoteLandsInTheChosenOctave)
{
    std::vector<NoteEvent> up { note (40, 0, 10), note (47, 10, 10) };
    BassPostProcessor::placeOctave (up, 2);
    // The shift is worked out from the lowest note and applied to the whole line: 40 goes up to 52
    // and 47 follows to 59, which keeps the interval. The results fit octave 2 starting at 48 and
    // octave 0 at 24.
    EXPECT_EQ (up[0].pitch, 52);
    EXPECT_EQ (up[1].pitch, 59);

    std::vector<NoteEvent> down { note (60, 0, 10) };
    BassPostProcessor::placeOctave (down, 2);
    EXPECT_EQ (down[0].pitch, 48);

    std::vector<NoteEvent> lowest { note (40, 0, 10) };
    BassPostProcessor::placeOctave (lowest, 0);
    EXPECT_EQ (lowest[0].pitch, 28);
}

TEST (BassRandomOctaves, NeverLeaveTheBassRangeOrTheVelocityRange)
{
    std::set<int> seenPitches;

    for (juce::uint64 seed = 1; seed <= 200; ++seed)
    {
        // The velocities 1 and 127 sit at the edges of the MIDI range, so any random change that
        // isn't limited would show up here.
        std::vector<NoteEvent> notes { note (30, 0, 10, 1), note (50, 10, 10, 127), note (80, 20, 10, 90) };
        MidiAlgorithms::RandomGenerator generator (seed);
        BassPostProcessor::randomiseOctavesAndVelocities (notes, paramsFor (BassFromChordAlgorithm::rootStyle, 0.5), generator);

        // 30 may only go up and 50 only down, as 18 and 62 would leave the bass range. 80 already
        // lies above that range and is left alone.
        EXPECT_TRUE (notes[0].pitch == 30 || notes[0].pitch == 42);
        EXPECT_TRUE (notes[1].pitch == 50 || notes[1].pitch == 38);
        EXPECT_EQ (notes[2].pitch, 80);
        seenPitches.insert (notes[1].pitch);

        for (const auto& n : notes)
        {
            EXPECT_GE (n.velocity, 40);
            EXPECT_LE (n.velocity, 127);
        }
    }

    // Both 50 and 38 must have turned up over the 200 seeds. Without this, a function that never
    // moved a note would pass the pitch checks above.
    EXPECT_EQ (seenPitches.size(), 2u);
}

// Alternating octaves are the pattern of a rolling line, so a random octave jump would destroy it.
// The style in the params is what turns the jumps off.
TEST (BassRandomOctaves, RollingLinesKeepTheirOctaves)
{
    for (juce::uint64 seed = 1; seed <= 50; ++seed)
    {
        std::vector<NoteEvent> notes { note (40, 0, 10), note (52, 10, 10) };
        MidiAlgorithms::RandomGenerator generator (seed);
        BassPostProcessor::randomiseOctavesAndVelocities (notes, paramsFor (BassFromChordAlgorithm::rolling8thStyle, 0.5), generator);
        EXPECT_EQ (notes[0].pitch, 40);
        EXPECT_EQ (notes[1].pitch, 52);
    }
}

struct BendCase
{
    const char* name;
    int from;
    int to;
    double density;
    int expected;
};

void PrintTo (const BendCase& c, std::ostream* os)
{
    *os << c.name;
}

class BassPitchBender : public ::testing::TestWithParam<BendCase>
{
};

TEST_P (BassPitchBender, BendsTheNoteEndTowardsTheNextNote)
{
    const auto& c = GetParam();
    std::vector<NoteEvent> notes { note (c.from, 0, 480), note (c.to, 480, 480) };
    std::vector<MidiAlgorithms::PitchBendEvent> bends;
    BassPostProcessor::addPitchBends (notes, bends, paramsFor (BassFromChordAlgorithm::pitchBenderStyle, c.density));

    // Two events per note: the wheel is set to its centre, 8192, at the note's start and bent 10
    // ticks before its end, here at 480 - 10 = 470.
    ASSERT_EQ (bends.size(), 4u);
    EXPECT_EQ (bends[0].tick, 0);
    EXPECT_EQ (bends[0].value, 8192);
    EXPECT_EQ (bends[1].tick, 470);
    EXPECT_EQ (bends[1].value, c.expected);
}

// The full wheel stands for two semitones, 4096 per semitone, scaled by the density. A fall of one
// at 0.5 gives 8192 - 4096 * 0.5 = 6144. The leap of twelve counts as two and gives 8192 + 8192 *
// 0.5 = 12288. A full rise would reach 16384 and is held at 16383, the largest 14-bit value.
INSTANTIATE_TEST_SUITE_P (Bends, BassPitchBender,
                          ::testing::Values (BendCase { "RiseOfTwoAtFullDensity", 40, 42, 1.0, 16383 },
                                             BendCase { "FallOfTwoAtFullDensity", 42, 40, 1.0, 0 },
                                             BendCase { "FallOfOneAtHalfDensity", 41, 40, 0.5, 6144 },
                                             BendCase { "LargeLeapBendsTwoSemitonesAtMost", 40, 52, 0.5, 12288 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (BassPitchBender, AShortNoteNeverBendsBeforeItsStart)
{
    std::vector<NoteEvent> notes { note (40, 0, 4) };
    std::vector<MidiAlgorithms::PitchBendEvent> bends;
    BassPostProcessor::addPitchBends (notes, bends, paramsFor (BassFromChordAlgorithm::pitchBenderStyle, 1.0));

    ASSERT_EQ (bends.size(), 2u);
    // Ten ticks before the end of a 4-tick note would be -6, so the bend is moved to the note's
    // start.
    EXPECT_EQ (bends[1].tick, 0);
    EXPECT_EQ (bends[1].value, 16383); // the last note below 48 bends up
}

TEST (BassSlides, ALeapDownUsesTheFullAndHalfBendsOfItsDirection)
{
    std::set<std::vector<int>> shapes;

    for (juce::uint64 seed = 1; seed <= 200; ++seed)
    {
        std::vector<NoteEvent> notes { note (60, 0, 480), note (40, 480, 480) };
        std::vector<MidiAlgorithms::PitchBendEvent> bends;
        auto params = paramsFor (BassFromChordAlgorithm::tamrixStyle, 0.5);
        params.slideDensity = 100;
        MidiAlgorithms::RandomGenerator generator (seed);
        BassPostProcessor::addSlides (notes, bends, params, generator);

        std::vector<int> values;
        for (const auto& bend : bends)
            values.push_back (bend.value);

        // Some seeds may give no slide even at full slide density, and an empty list isn't a
        // shape.
        if (! values.empty())
            shapes.insert (values);
    }

    // The sets must match exactly, so each shape has to occur within the 200 seeds and no other
    // may. For a leap down the values stay at or above the centre, and all four shapes finish on
    // 8192, so the wheel isn't left bent for later notes.
    const std::set<std::vector<int>> expected {
        { 16383, 12288, 8192 },       // slide in, doubled
        { 12288, 10240, 8192 },       // slide in
        { 8192, 12288, 16383, 8192 }, // bend out, doubled
        { 8192, 10240, 12288, 8192 }  // bend out
    };
    EXPECT_EQ (shapes, expected);
}

TEST (BassSlides, ALeapUpBendsDownwards)
{
    for (juce::uint64 seed = 1; seed <= 100; ++seed)
    {
        std::vector<NoteEvent> notes { note (40, 0, 480), note (60, 480, 480) };
        std::vector<MidiAlgorithms::PitchBendEvent> bends;
        auto params = paramsFor (BassFromChordAlgorithm::tamrixStyle, 0.5);
        params.slideDensity = 100;
        MidiAlgorithms::RandomGenerator generator (seed);
        BassPostProcessor::addSlides (notes, bends, params, generator);

        // The shapes of a leap down are mirrored below the centre: 8192 less 2048, 4096 or 8192.
        for (const auto& bend : bends)
            EXPECT_TRUE (bend.value == 8192 || bend.value == 6144 || bend.value == 4096 || bend.value == 0) << bend.value;
    }
}

TEST (BassSlides, SmallStepsNeverSlide)
{
    std::vector<NoteEvent> notes { note (40, 0, 480), note (46, 480, 480) };
    std::vector<MidiAlgorithms::PitchBendEvent> bends;
    auto params = paramsFor (BassFromChordAlgorithm::tamrixStyle, 1.0);
    params.slideDensity = 100;
    // Both generators start from the same seed, so equal next values show that addSlides drew no
    // number for the six-semitone step. Notes that can't slide therefore don't shift the random
    // sequence for what follows.
    MidiAlgorithms::RandomGenerator generator (1), untouched (1);
    BassPostProcessor::addSlides (notes, bends, params, generator);

    EXPECT_TRUE (bends.empty());
    EXPECT_EQ (generator.next(), untouched.next());
}
} // namespace

/*
 * Exercises the separate variation strategies on hand-built notes and analyses, without MIDI
 * files: scale steps, melodic answers, chord variation, melody development, sustained chords,
 * contour levelling and mixed content. Tests build their generators from fixed seeds, so a failure
 * can be repeated. Because the first draw picks the form or technique, some tests read it from a
 * second generator with the same seed and skip the seeds that lead elsewhere; the generator under
 * test must stay unread until the call. Where the outcome is random, limits are checked instead of
 * exact notes.
 */
#include "MelodyTestSupport.h"

#include "algorithms/toolkit/ScaleIntervals.h"
#include "algorithms/melody/ChordGroupVariation.h"
#include "algorithms/melody/ChordTrackStrategies.h"
#include "algorithms/melody/MelodicAnswerGenerator.h"
#include "algorithms/melody/MelodyDeveloper.h"
#include "algorithms/melody/MelodyPatternAnalyzer.h"

#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

using namespace orvantis::test::melody;
using MidiAlgorithms::NoteEvent;
using Types = MelodyAnalysisTypes;

namespace
{
const std::vector<int>& major()
{
    return MidiAlgorithms::SCALE_INTERVALS.at ("Major");
}

bool inCMajor (int pitch)
{
    const auto& scale = major();
    // Adding 12 before the second modulo brings negative pitches into 0 to 11: -1 % 12 is -1 in
    // C++, which becomes 11.
    return std::find (scale.begin(), scale.end(), ((pitch % 12) + 12) % 12) != scale.end();
}

Types::AnalysisResult cMajorMelody (int contour = Types::level)
{
    // Only the contour is set; scale and root keep the defaults of the type, which the tests below
    // rely on to mean C major.
    Types::AnalysisResult analysis;
    analysis.contour = contour;
    return analysis;
}

/** Four-note block chords, one a bar, climbing by `step` semitones from C major. */
std::vector<NoteEvent> blockChords (int count, int step, int length = 1800)
{
    // Notes are stored chord by chord, so chord c takes the indices 4c to 4c + 3, and the tests
    // below address voices that way. The default length of 1800 leaves 120 ticks free before the
    // next bar.
    std::vector<NoteEvent> notes;
    for (int c = 0; c < count; ++c)
        for (const auto pitch : { 48, 55, 60, 64 })
            notes.push_back ({ pitch + c * step, c * 1920, length, 80, 0 });
    return notes;
}

struct StepCase
{
    int pitch;
    int steps;
    int root;
    int expected;
};

TEST (VariationYSteps, PitchesMoveByScaleDegreesAcrossOctaves)
{
    // A pitch off the scale moves as if it stood on the tone below: 61 up one gives 62, and 72 on
    // root 9 gives 73. Nine steps from 60 are one octave of seven degrees plus two, 72 + 4 = 76.
    // The result is not held to the MIDI range, as -13 shows.
    for (const auto& c : { StepCase { 71, 1, 0, 72 }, StepCase { 60, -1, 0, 59 }, StepCase { 61, 1, 0, 62 }, StepCase { 60, 0, 0, 60 },
                           StepCase { 64, 2, 0, 67 }, StepCase { 69, -1, 9, 68 }, StepCase { 72, 1, 9, 73 },
                           // A whole octave of degrees and more keeps counting octaves.
                           StepCase { 60, 7, 0, 72 }, StepCase { 60, 9, 0, 76 }, StepCase { 60, -8, 0, 47 }, StepCase { 60, 14, 0, 84 },
                           // Below the MIDI range the octave is the floor of the division.
                           StepCase { -1, 1, 0, 0 }, StepCase { -12, -1, 0, -13 } })
        EXPECT_EQ (MelodicAnswerGenerator::stepInScale (c.pitch, c.steps, major(), c.root), c.expected)
            << c.pitch << " by " << c.steps << " on " << c.root;
}

class VariationYAnswer : public ::testing::TestWithParam<juce::uint64> {};

TEST_P (VariationYAnswer, KeepsTheNoteCountOrderAndChannelsAndThePreservedRhythm)
{
    auto notes = melodyNotes();
    // A length of 1000 and a velocity of 12 lie outside the limits that a loose rhythm imposes in
    // the next test, so they only survive if a preserved rhythm really copies them.
    notes[3].durationTicks = 1000;
    notes[4].velocity = 12;
    notes[5].channel = 3;

    for (const auto intensity : { 0.0, 50.0, 100.0 })
    {
        // The generator is rebuilt for each intensity, so all three runs start from the same first
        // draw and differ in intensity alone.
        MidiAlgorithms::RandomGenerator random (GetParam());
        const auto answer = MelodicAnswerGenerator::generateMelodicAnswer (notes, cMajorMelody(), random, true, intensity);

        ASSERT_EQ (answer.size(), notes.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (answer[i].startTick, notes[i].startTick);
            EXPECT_EQ (answer[i].durationTicks, notes[i].durationTicks);
            EXPECT_EQ (answer[i].velocity, notes[i].velocity);
            EXPECT_EQ (answer[i].channel, notes[i].channel);
            EXPECT_GE (answer[i].pitch, 0);
            EXPECT_LE (answer[i].pitch, 127);
        }
    }
}

TEST_P (VariationYAnswer, ALooseRhythmStaysInsideItsLimits)
{
    MidiAlgorithms::RandomGenerator random (GetParam());
    const auto answer = MelodicAnswerGenerator::generateMelodicAnswer (melodyNotes(), cMajorMelody(), random, false, 100.0);

    for (const auto& n : answer)
    {
        // Random shifts may pull a note earlier, but not before tick 0.
        EXPECT_GE (n.startTick, 0);
        EXPECT_GE (n.durationTicks, 24);
        EXPECT_LE (n.durationTicks, 192);
        EXPECT_GE (n.velocity, 30);
        EXPECT_LE (n.velocity, 127);
    }
}

INSTANTIATE_TEST_SUITE_P (Seeds, VariationYAnswer, ::testing::Values (1u, 5u, 9u, 31u, 64u, 1000u));

TEST (VariationYAnswerDraws, AnEmptyPhraseStillDrawsItsFormsNumbers)
{
    // Whatever the form, the answer is empty; the generator moved by one to three draws.
    MidiAlgorithms::RandomGenerator random (7);
    EXPECT_TRUE (MelodicAnswerGenerator::generateMelodicAnswer ({}, cMajorMelody(), random, true, 50.0).empty());

    MidiAlgorithms::RandomGenerator fresh (7);
    const auto form = fresh.next();
    // The first draw picks the form, and the forms then take one, two or no further draws, which
    // makes two, three or one in all.
    const auto drawsOfForm = form < 0.33 ? 1 : (form < 0.66 ? 2 : 0);
    for (int i = 0; i < drawsOfForm; ++i)
        fresh.next();

    // Equal next values show that both generators stand at the same place in their sequence. An
    // early return for empty input would skip draws and change everything a caller draws
    // afterwards.
    EXPECT_EQ (random.next(), fresh.next());
}

TEST (VariationYChords, AMonophonicLineComesBackUnchangedWithoutADraw)
{
    MidiAlgorithms::RandomGenerator random (3), untouched (3);
    const auto notes = melodyNotes();
    EXPECT_EQ (describe (ChordGroupVariation::applyIntelligentChordVariation (notes, 80.0, random)), describe (notes));
    // The untouched twin shows that no number was consumed, so whatever is drawn next does not
    // depend on a line that was left alone.
    EXPECT_EQ (random.next(), untouched.next());
}

TEST (VariationYChords, ChordsMoveAsBlocksInsideTheWindowAndLoosenVelocities)
{
    const auto notes = blockChords (8, 0);

    for (juce::uint64 seed = 1; seed <= 30; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto varied = ChordGroupVariation::applyIntelligentChordVariation (notes, 100.0, random);
        ASSERT_EQ (varied.size(), notes.size());

        for (size_t c = 0; c < 8; ++c)
        {
            // The lowest voice gives the shift of the whole chord; the other three must match it,
            // which keeps the intervals inside the chord.
            const auto shift = varied[c * 4].pitch - notes[c * 4].pitch;
            for (size_t v = 0; v < 4; ++v)
            {
                const auto i = c * 4 + v;
                EXPECT_EQ (varied[i].pitch - notes[i].pitch, shift);
                EXPECT_EQ (varied[i].startTick, notes[i].startTick);
                EXPECT_GE (varied[i].pitch, 41);  // lowest 48 - 7
                EXPECT_LE (varied[i].pitch, 76);  // highest 64 + 12
                EXPECT_GE (varied[i].velocity, 40);
            }
        }
    }
}

TEST (VariationYChords, TheWindowIsTakenOnceFromTheInputWithinItsLimits)
{
    // Logging has to be on before the variation runs, since the window is only visible here
    // through the log line.
    orvantis::test::enableDebugLogging();
    // The window is the input range widened by 7 below and 12 above, then held to 36 and 108: 40 -
    // 7 = 33 is raised to 36, and 100 + 12 = 112 is lowered to 108.
    const std::vector<NoteEvent> notes { { 40, 0, 480, 30, 0 }, { 100, 0, 480, 30, 0 } };
    MidiAlgorithms::RandomGenerator random (2);

    const auto varied = ChordGroupVariation::applyIntelligentChordVariation (notes, 0.0, random);

    EXPECT_TRUE (orvantis::test::logContains ("ChordVar: input range 40-100 " + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92"))
                                              + " clamp 36-108 events=2"));
    EXPECT_TRUE (orvantis::test::logContains ("ChordVar: output range "));

    // A chord that did not move had its velocities loosened, never below 40.
    if (varied[0].pitch == 40)
    {
        // The input velocity is 30, so the floor has to lift it and not merely hold it.
        EXPECT_GE (varied[0].velocity, 40);
        EXPECT_GE (varied[1].velocity, 40);
    }
}

TEST (VariationYAnswerForms, TheTransposedFormMovesOneToThreeSemitonesAtIntensityZeroAndUpToSevenAtFull)
{
    const std::vector<NoteEvent> notes { { 60, 0, 480, 90, 0 } };
    int transposed = 0;

    for (juce::uint64 seed = 1; seed <= 200; ++seed)
    {
        // The probe reads the first draw of this seed without advancing the generator used below.
        // Only the middle third, from 0.33 up to 0.66, is the transposed form.
        MidiAlgorithms::RandomGenerator probe (seed);
        const auto form = probe.next();
        if (form < 0.33 || form >= 0.66)
            continue;

        ++transposed;
        for (const auto& [intensity, widest] : { std::pair { 0.0, 3 }, std::pair { 100.0, 7 } })
        {
            MidiAlgorithms::RandomGenerator random (seed);
            const auto answer = MelodicAnswerGenerator::generateMelodicAnswer (notes, cMajorMelody(), random, true, intensity);
            // The shift is snapped into C major afterwards, which may add or take one semitone
            // (C sharp goes back to C).
            EXPECT_LE (std::abs (answer[0].pitch - 60), widest + 1);
        }
    }

    // About a third of the 200 seeds should land in this form. Without this count the test would
    // pass even if every seed were skipped.
    EXPECT_GT (transposed, 20);
}

TEST (VariationYDevelopment, ASequenceRepeatsItsFourNoteMotifTwoSemitonesAway)
{
    std::vector<NoteEvent> notes;
    // This gives 60, 62, 64, 66 and then 65, 67, 69, 71. The fifth note starts at 65, which is
    // none of the pitches accepted below, so an unchanged note fails.
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ 60 + 2 * (i % 4) + (i >= 4 ? 5 : 0), i * 480, 400, 90, 0 });

    for (juce::uint64 seed = 1; seed <= 200; ++seed)
    {
        MidiAlgorithms::RandomGenerator probe (seed);
        const auto technique = probe.next();
        if (technique < 0.25 || technique >= 0.5)
            continue;

        MidiAlgorithms::RandomGenerator random (seed);
        const auto developed = MelodyDeveloper::developMelody (notes, cMajorMelody(), random, "strong", false, 50.0);
        ASSERT_EQ (developed.size(), 8u);

        // Note 5 repeats motif note 1 (C) two semitones up or down, snapped: B flat snaps to B
        // or A, D stays.
        EXPECT_TRUE (developed[4].pitch == 62 || developed[4].pitch == 59 || developed[4].pitch == 57) << developed[4].pitch;
        // The start stays where it was although the rhythm is not preserved in this call.
        EXPECT_EQ (developed[4].startTick, notes[4].startTick);
    }
}

TEST (VariationYDevelopment, EveryTechniqueKeepsTheNoteCountAndTheMidiRange)
{
    auto notes = melodyNotes();
    // Pitches at both ends of the range make a move outwards leave 0 to 127 unless it is held
    // back.
    notes[0].pitch = 127;
    notes[1].pitch = 0;

    // The empty label stands for one that is none of the three known words; it must still give a
    // full result.
    for (const auto* label : { "subtle", "moderate", "strong", "" })
        for (juce::uint64 seed = 1; seed <= 40; ++seed)
            for (const auto preserve : { true, false })
            {
                MidiAlgorithms::RandomGenerator random (seed);
                const auto developed = MelodyDeveloper::developMelody (notes, cMajorMelody(), random, label, preserve, 100.0);
                ASSERT_EQ (developed.size(), notes.size()) << label;

                for (const auto& n : developed)
                {
                    EXPECT_GE (n.pitch, 0) << label << " " << seed;
                    EXPECT_LE (n.pitch, 127) << label << " " << seed;
                    EXPECT_GE (n.startTick, 0);
                    // A note-on with velocity 0 means note-off in MIDI, so a velocity of 0 would
                    // silence the note.
                    EXPECT_GE (n.velocity, 1);
                    EXPECT_LE (n.velocity, 127);
                }
            }
}

TEST (VariationYDevelopment, ASubtleStepPastTheTopComesBackAnOctaveDown)
{
    // One note at the top of the range, moved on every draw (intensity 100 gives chance 0.9).
    const std::vector<NoteEvent> notes { { 127, 0, 480, 90, 0 } };
    bool moved = false;

    for (juce::uint64 seed = 1; seed <= 40; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto developed = MelodyDeveloper::developMelody (notes, cMajorMelody(), random, "subtle", true, 100.0);
        ASSERT_EQ (developed.size(), 1u);
        EXPECT_LE (developed[0].pitch, 127);
        EXPECT_TRUE (inCMajor (developed[0].pitch));
        // One degree up from 127 would be 129, and an octave lower that is 117. One degree down is
        // 125, so a pitch below 120 tells the octave fold from an ordinary small step.
        moved = moved || developed[0].pitch < 120;
    }

    EXPECT_TRUE (moved);
}

TEST (VariationYDevelopment, ARegisterWalkStaysBetween48And84)
{
    auto notes = melodyNotes();
    // Three whole octaves keep the pitch classes, so the line stays in C major while it moves up
    // towards and past the top of the register.
    for (auto& n : notes)
        n.pitch += 36;

    int walks = 0;
    for (juce::uint64 seed = 1; seed <= 60; ++seed)
    {
        // The first draw picks the technique: the register walk takes 0.5 to 0.75.
        MidiAlgorithms::RandomGenerator probe (seed);
        const auto technique = probe.next();
        if (technique < 0.5 || technique >= 0.75)
            continue;

        MidiAlgorithms::RandomGenerator random (seed);
        const auto developed = MelodyDeveloper::developMelody (notes, cMajorMelody(), random, "strong", true, 100.0);
        const auto allInRegister = std::all_of (developed.begin(), developed.end(), [] (const NoteEvent& n) { return n.pitch >= 48 && n.pitch <= 84; });
        EXPECT_TRUE (allInRegister) << seed;
        ++walks;
    }

    EXPECT_GT (walks, 0);
}

TEST (VariationYSustained, ChordsAreHeldOneToTwoBeatsThenHumanised)
{
    // Each chord mixes a longer and a much shorter note, because the hold is set for the chord as
    // a whole: even the 50-tick note is held for about two beats.
    std::vector<NoteEvent> notes { { 60, 0, 240, 90, 0 }, { 64, 0, 100, 0, 0 }, { 60, 1920, 3000, 90, 0 }, { 67, 1920, 50, 90, 0 } };

    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        const auto held = ChordTrackStrategies::createSustainedVersion (notes, cMajorMelody(), random, 480);
        ASSERT_EQ (held.size(), 4u);

        for (const auto& n : held)
        {
            // The first chord is raised to one beat and the second cut to two, each then loosened
            // by up to about a tenth: 480 gives 432 to 528, and 960 gives 864 to 1055.
            EXPECT_GE (n.durationTicks, n.startTick == 0 ? 432 : 864);
            EXPECT_LE (n.durationTicks, n.startTick == 0 ? 528 : 1055);
        }

        // A silent note stays silent, while a sounding one is varied but keeps at least 10.
        EXPECT_EQ (held[1].velocity, 0);
        EXPECT_GE (held[0].velocity, 10);
    }
}

TEST (VariationYContour, AClimbingSequenceIsLevelledBackTowardsItsFirstChord)
{
    // Five chords climbing from a mean of 56.75 by three semitones each: the last is moved down
    // by the whole drift, give or take the random offset and the snap.
    const auto notes = blockChords (5, 3);
    Types::AnalysisResult analysis;
    analysis.longChords = true;
    analysis.chords = { { 0, 4 } };

    MidiAlgorithms::RandomGenerator random (12);
    const auto levelled = ChordTrackStrategies::applyIntelligentChordVariationWithContour (notes, analysis, random, 50.0);
    ASSERT_EQ (levelled.size(), notes.size());

    // Indices 16 to 19 are the last chord, 60, 67, 72, 76 in the input. Its drift is 4 * 3 = 12
    // semitones, so it should land within 3 of the first chord's 48, 55, 60, 64.
    for (size_t i = 16; i < 20; ++i)
        EXPECT_NEAR (levelled[i].pitch, notes[i - 16].pitch, 3) << i;

    for (const auto& n : levelled)
    {
        EXPECT_TRUE (inCMajor (n.pitch));
        EXPECT_GE (n.pitch, 36);
        EXPECT_LE (n.pitch, 84);
    }
}

TEST (VariationYContour, OutsideItsIntensityBandItIsTheChordVariation)
{
    const auto notes = blockChords (4, 2);
    Types::AnalysisResult analysis;
    analysis.longChords = true;

    for (const auto intensity : { 19.0, 67.0 })
    {
        // Two generators with one seed are needed, as the texts only match if both paths make the
        // same draws in the same order.
        MidiAlgorithms::RandomGenerator a (5), b (5);
        EXPECT_EQ (describe (ChordTrackStrategies::applyIntelligentChordVariationWithContour (notes, analysis, a, intensity)),
                   describe (ChordGroupVariation::applyIntelligentChordVariation (notes, intensity, b)));
    }
}

TEST (VariationYMixed, TheMelodyIsAnsweredTheChordsVariedAndBothMerged)
{
    Types::AnalysisResult analysis;
    analysis.contentType = Types::mixedContent;
    // Melody notes at 480 and 1440 interleave with chords at 0 and 960, so simply appending one
    // list to the other would fail the order check below.
    analysis.melodyNotes = { { 72, 480, 240, 90, 0 }, { 74, 1440, 240, 90, 0 } };
    analysis.chordNotes = { { 60, 0, 480, 90, 0 }, { 64, 0, 480, 90, 0 }, { 60, 960, 480, 90, 0 }, { 64, 960, 480, 90, 0 } };
    analysis.chords = { { 0, 1 }, { 2, 1 } };

    MidiAlgorithms::RandomGenerator random (4);
    const auto merged = ChordTrackStrategies::continueMixedContent (analysis, random, true, 50.0);

    ASSERT_EQ (merged.size(), 6u);
    EXPECT_TRUE (std::is_sorted (merged.begin(), merged.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.startTick < b.startTick; }));
}
} // namespace

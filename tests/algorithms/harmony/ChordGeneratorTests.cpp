/*
 * Exercises the chord generator at two levels. The note-level tests hand an in-memory melody and a
 * seeded random generator to harmoniseTrack, then group the returned notes by start tick to judge
 * chords, timing and ranges. The file-level tests write a small MIDI file, run the whole algorithm
 * on it and read the output files back. Seeds matter throughout, because humanisation and
 * substitution draw from the generator that is passed in, so a test that compares two runs has to
 * give each its own generator with the same seed.
 */
#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "helpers/AlgorithmTestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::algorithms;
using Gen = ChordGeneratorAlgorithm;
using Notes = std::vector<MidiAlgorithms::NoteEvent>;

/** Quarter notes on the beat, one per pitch, at 480 ticks a quarter. */
Notes quarterNotes (std::initializer_list<int> pitches, int velocity = 100)
{
    // The step between starts equals the note length, so note n begins at tick n x 480 exactly
    // where the previous one ends, and four notes fill a bar of 1920 ticks.
    Notes notes;
    int start = 0;

    for (auto pitch : pitches)
    {
        notes.push_back ({ pitch, start, 480, velocity, 0 });
        start += 480;
    }

    return notes;
}

/** A melody that reads clearly as C major. */
Notes cMajorMelody()
{
    // Sixteen quarters make four full bars, so the melody ends at tick 7680. chordClassesFor
    // depends on that length when it appends its own note there.
    return quarterNotes ({ 60, 64, 67, 72, 67, 64, 65, 62, 60, 64, 67, 71, 72, 67, 64, 60 });
}

// The ordered map yields starts in ascending order, and the set drops a pitch repeated at the same
// tick. The map's size is therefore the number of distinct onsets, and a set's size is the number
// of different pitches in that chord. Channel and duration are ignored.
std::map<int, std::set<int>> pitchesByStart (const Notes& notes)
{
    std::map<int, std::set<int>> byStart;
    for (const auto& note : notes)
        byStart[note.startTick].insert (note.pitch);
    return byStart;
}

// Folding by octave makes the result independent of inversion and register: { 55, 59, 62 } becomes
// { 7, 11, 2 }, a G major triad wherever its notes are placed.
std::set<int> pitchClasses (const std::set<int>& pitches)
{
    std::set<int> classes;
    for (auto pitch : pitches)
        classes.insert (pitch % 12);
    return classes;
}

// The defaults harmonise note by note, without substitutions and with three-note chords, so a test
// names just the setting it wants to change.
Gen::ChordGenParams params (const char* rhythm = "Follow melody", const char* variation = "None", const char* complexity = "triads")
{
    Gen::ChordGenParams p;
    p.rhythmPattern = rhythm;
    p.harmonicVariation = variation;
    p.complexity = complexity;
    return p;
}

/** The chord pitch classes the melody harmonises to, before humanisation moves octaves. */
std::set<int> chordClassesFor (int melodyPitch, Notes melody)
{
    MidiAlgorithms::RandomGenerator random (7);
    // The melody was taken by value, so this extra note does not leak into the caller's copy,
    // which is reused for several pitches. Tick 7680 is 16 x 480, the first free beat after the
    // sixteen quarters.
    melody.push_back ({ melodyPitch, 7680, 480, 100, 0 });
    const auto chords = Gen::harmoniseTrack (melody, 480, params(), random, 0);
    // Indexing the map creates an empty set when no chord starts at 7680, so a missing chord shows
    // up as a failed comparison in the caller.
    return pitchClasses (pitchesByStart (chords)[7680]);
}

TEST (ChordGenerator, HarmonisesEveryMelodyNoteWithItsDiatonicChord)
{
    const auto melody = cMajorMelody();
    EXPECT_EQ (chordClassesFor (64, melody), (std::set<int> { 0, 4, 7 }));  // E: degree I, C major
    EXPECT_EQ (chordClassesFor (71, melody), (std::set<int> { 7, 11, 2 })); // B: degree V, G major
    // F sharp is one semitone from both F and G, so this row also fixes how the tie is broken: the
    // lower neighbour wins, and F's chord is used.
    EXPECT_EQ (chordClassesFor (66, melody), (std::set<int> { 5, 9, 0 }));  // F sharp: nearest F, degree IV
}

TEST (ChordGenerator, FollowMelodyChordsStartAndEndWithTheirMelodyNote)
{
    MidiAlgorithms::RandomGenerator random (11);
    const auto melody = cMajorMelody();
    const auto chords = Gen::harmoniseTrack (melody, 480, params(), random, 0);
    const auto byStart = pitchesByStart (chords);

    // The melody's starts are all different, so equal sizes mean one chord onset for each of the
    // sixteen notes.
    ASSERT_EQ (byStart.size(), melody.size());

    for (const auto& note : chords)
    {
        EXPECT_EQ (note.startTick % 480, 0);
        // This is an upper bound and not an equality because a pitch that returns in the next
        // chord has to end before it sounds again, which can shorten the earlier note.
        EXPECT_LE (note.durationTicks, 480);
        EXPECT_GE (note.velocity, 40);
        EXPECT_LE (note.velocity, 120);
    }
}

TEST (ChordGenerator, APatternGivesOneChordPerBarAtItsOnsets)
{
    MidiAlgorithms::RandomGenerator random (3);
    const auto chords = Gen::harmoniseTrack (cMajorMelody(), 480, params ("Block Chords"), random, 0);
    const auto byStart = pitchesByStart (chords);

    // Map iteration is already sorted by tick, so the vector can be compared with the expected
    // list without a sort.
    std::vector<int> starts;
    for (const auto& [start, pitches] : byStart)
        starts.push_back (start);

    // Each 1920-tick bar contributes the pattern's onsets 0, 480, 960 and 1440. The last bar
    // starts at 5760, which puts the final chord at 5760 + 1440 = 7200.
    EXPECT_EQ (starts, (std::vector<int> { 0, 480, 960, 1440, 1920, 2400, 2880, 3360, 3840, 4320, 4800, 5280, 5760, 6240, 6720, 7200 }));
}

TEST (ChordGenerator, APatternWithoutOnsetsKeepsTheTimingOfEachBarsFirstNote)
{
    // Neither name has onsets to apply, so the chord built for a bar stays where its first melody
    // note was. Sixteen melody notes therefore give four chords, one per bar, and not sixteen as
    // "Follow melody" would.
    for (auto rhythm : { "Random", "Swing" })
    {
        MidiAlgorithms::RandomGenerator random (3);
        const auto byStart = pitchesByStart (Gen::harmoniseTrack (cMajorMelody(), 480, params (rhythm), random, 0));

        std::vector<int> starts;
        for (const auto& [start, pitches] : byStart)
            starts.push_back (start);

        EXPECT_EQ (starts, (std::vector<int> { 0, 1920, 3840, 5760 })) << rhythm;
    }
}

TEST (ChordGenerator, SeventhComplexityNeedsTheSeventhPrefix)
{
    // A fresh generator with the same seed is built on each call, so the complexity text is the
    // one thing that differs between the sizes. The chord at tick 0 is measured, counting distinct
    // pitches.
    const auto chordSize = [] (const char* complexity)
    {
        MidiAlgorithms::RandomGenerator random (5);
        return pitchesByStart (Gen::harmoniseTrack (cMajorMelody(), 480, params ("Follow melody", "None", complexity), random, 0))[0].size();
    };

    // The test is on the leading characters: "7th (4)" and "7ths" both begin with "7th" and get a
    // fourth note, while "sevenths" does not and falls back to a triad.
    EXPECT_EQ (chordSize ("7th (4)"), 4u);
    EXPECT_EQ (chordSize ("7ths"), 4u);
    EXPECT_EQ (chordSize ("sevenths"), 3u);
    EXPECT_EQ (chordSize ("triad (3)"), 3u);
}

TEST (ChordGenerator, LowerCaseSubtleSubstitutesNothingButStillDrawsPerChord)
{
    const auto melody = cMajorMelody();
    // Both generators start in the same state, so any difference between the two results comes
    // from the draws the variation setting consumes.
    MidiAlgorithms::RandomGenerator none (9), subtle (9);

    const auto plain = Gen::harmoniseTrack (melody, 480, params ("Follow melody", "None"), none, 0);
    const auto lowered = Gen::harmoniseTrack (melody, 480, params ("Follow melody", "subtle"), subtle, 0);

    // The same chords; the humanisation that follows starts 16 draws later.
    std::vector<int> plainClasses, loweredClasses;
    // Pitch classes are compared in note order. Whole pitches could differ, since the shifted
    // random stream may choose other octaves for the same chords.
    for (const auto& note : plain)
        plainClasses.push_back (note.pitch % 12);
    for (const auto& note : lowered)
        loweredClasses.push_back (note.pitch % 12);
    EXPECT_EQ (plainClasses, loweredClasses);

    // Replays the stream by hand: one draw is skipped for each of the sixteen chords, which leaves
    // the reference where humanisation begins.
    MidiAlgorithms::RandomGenerator reference (9);
    for (int i = 0; i < 16; ++i)
        reference.next();
    // The first note's velocity is rebuilt from the melody's 100 plus an offset, clamped to 40 to
    // 120. The draws must happen in this order: k, one discarded value, then the offset, whose
    // limits widen with k. With k = 0 the limits passed are -10 and 11, with k = 6 they are -16
    // and 17. The lambda keeps the three draws sequenced.
    EXPECT_EQ (lowered.front().velocity, juce::jlimit (40, 120, 100 + [&] { const auto k = reference.drawInt (0, 6); reference.next(); return reference.drawInt (-(10 + k), 11 + k); }()));
}

TEST (ChordGenerator, SubstitutionsStayDiatonic)
{
    const std::set<int> cMajor { 0, 2, 4, 5, 7, 9, 11 };

    // The capitals matter here: the lower-case spelling substitutes nothing, and the check would
    // then say nothing about substituted chords.
    for (auto variation : { "Subtle", "Full" })
    {
        MidiAlgorithms::RandomGenerator random (21);
        for (const auto& note : Gen::harmoniseTrack (cMajorMelody(), 480, params ("Follow melody", variation), random, 0))
            EXPECT_TRUE (cMajor.count (note.pitch % 12)) << variation << " " << note.pitch;
    }
}

TEST (ChordGenerator, HumanisedVelocitiesAndOctavesStayInTheirRanges)
{
    // The offsets and octave moves depend on the draws, so a single seed could miss a value that
    // leaves the range. Forty seeds sample many of them.
    for (juce::uint64 seed = 1; seed <= 40; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        // The input velocity of 127 is already above the allowed 120, so the upper clamp is needed
        // even when the random offset is zero.
        for (const auto& note : Gen::harmoniseTrack (quarterNotes ({ 60, 64, 67, 72, 60, 64, 67, 72 }, 127), 480, params ("Block Chords"), random, 0))
        {
            EXPECT_GE (note.velocity, 40);
            EXPECT_LE (note.velocity, 120);
            EXPECT_GE (note.pitch, 36);
            EXPECT_LE (note.pitch, 96);
        }
    }
}

TEST (ChordGenerator, NotesOfOnePitchNeverOverlap)
{
    // "Sustained 2 bar" reaches into the next bar, where the same chord sounds again.
    MidiAlgorithms::RandomGenerator random (4);
    const auto chords = Gen::harmoniseTrack (quarterNotes ({ 60, 64, 67, 72, 60, 64, 67, 72, 60, 64, 67, 72 }), 480,
                                             params ("Sustained 2 bar"), random, 0);
    std::map<int, int> lastEnd;

    for (const auto& note : chords)
    {
        // MIDI pitches run from 0 to 127, so multiplying the channel by 128 gives each channel and
        // pitch pair its own key. Pitch 60 on channel 1 becomes 188.
        const auto key = note.channel * 128 + note.pitch;
        if (lastEnd.count (key))
        {
            // The comparison is strict: a note may not even end on the tick where the same pitch
            // starts again, so a note-off and a note-on for one key never share a tick.
            EXPECT_LT (lastEnd[key], note.startTick) << note.pitch << " at " << note.startTick;
        }
        lastEnd[key] = note.startTick + note.durationTicks;
    }
}

struct MelodyCase
{
    // Also becomes the suffix of the generated test name, which GoogleTest requires to be unique
    // and made of letters, digits or underscores.
    const char* name;
    Notes input;
    std::vector<int> expectedStarts;
};

class MelodyExtraction : public ::testing::TestWithParam<MelodyCase> {};

TEST_P (MelodyExtraction, KeepsTheTopNoteOfEachOnset)
{
    const auto& c = GetParam();
    std::vector<int> starts;
    // Ticks alone are compared here; which pitch survives at a shared onset is checked by
    // TheTopNoteWinsItsOnset.
    for (const auto& note : Gen::extractMelodyNotes (c.input, 480))
        starts.push_back (note.startTick);
    EXPECT_EQ (starts, c.expectedStarts);
}

// A 32nd note is 60 ticks at 480 a quarter. On the beat, 700 is not a multiple of 480 and is
// dropped. When snapping, 500 is 20 ticks from 480 and 1430 is 10 from 1440, so both move, while
// 1200 lies 240 from its nearest beats and is dropped. When quantising, 10, 250 and 301 go to the
// nearest multiples of 60: 0, 240 and 300.
INSTANTIATE_TEST_SUITE_P (Passes, MelodyExtraction, ::testing::Values (
    MelodyCase { "OnTheBeat", { { 60, 0, 480, 90, 0 }, { 64, 0, 480, 90, 0 }, { 62, 480, 480, 90, 0 }, { 65, 700, 100, 90, 0 } }, { 0, 480 } },
    // Only one on-beat note: notes within a 32nd of a beat snap to it.
    MelodyCase { "Snapped", { { 60, 0, 240, 90, 0 }, { 62, 500, 240, 90, 0 }, { 64, 1430, 240, 90, 0 }, { 65, 1200, 100, 90, 0 } }, { 0, 480, 1440 } },
    // Nothing near a beat: every note falls to its 32nd.
    MelodyCase { "Quantised", { { 60, 10, 100, 90, 0 }, { 62, 250, 100, 90, 0 }, { 64, 301, 100, 90, 0 } }, { 0, 240, 300 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ChordGenerator, TheTopNoteWinsItsOnset)
{
    // The highest pitch sits in the middle of its onset's notes, so keeping simply the first or
    // the last note of the group would not pass.
    const auto melody = Gen::extractMelodyNotes ({ { 60, 0, 480, 90, 0 }, { 67, 0, 480, 90, 0 }, { 64, 0, 480, 90, 0 }, { 62, 480, 480, 90, 0 } }, 480);
    ASSERT_EQ (melody.size(), 2u);
    EXPECT_EQ (melody[0].pitch, 67);
}

TEST (ChordGenerator, ProcessLabelsVariantsAndKeepsDrumAndEmptyTracks)
{
    // Tracks 0 to 2 get a tempo event, a drum hit on channel 10 and nothing at all. The melody is
    // pushed afterwards and becomes track 3, the one track expected to change.
    std::vector<juce::MidiMessageSequence> tracks (3);
    tracks[0].addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tracks[1].addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0);
    tracks[1].addEvent (juce::MidiMessage::noteOff (10, 36), 240);
    const auto melody = makeSequence ({ { 60, 0, 1 }, { 64, 1, 1 }, { 67, 2, 1 }, { 72, 3, 1 }, { 65, 4, 1 }, { 69, 5, 1 } });
    tracks.push_back (melody);
    const auto input = writeTracks (tracks, "mixed.mid");

    Gen algorithm;
    const auto results = run (algorithm, input, makeParams ({ { "rhythmPattern", "Block Chords" } }), 3);
    ASSERT_EQ (results.size(), 3u);

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (results[(size_t) i].success) << results[(size_t) i].errorMessage;
        // Several variants are numbered from one, "Chords1" to "Chords3", whereas a single
        // variant, checked at the end, has no number.
        EXPECT_EQ (results[(size_t) i].variantLabel, "Chords" + juce::String (i + 1));
        EXPECT_TRUE (juce::File (results[(size_t) i].outputFile).getFileName().startsWith ("mixed_ChordGen_Chords_"));

        const auto original = eventsOf (input), written = eventsOf (juce::File (results[(size_t) i].outputFile));
        const auto trackStart = [] (const juce::StringArray& lines, int track) { return lines.indexOf ("track " + juce::String (track)); };
        // The tempo track and the drum track are unchanged; track 2 stays empty.
        for (int line = 0; line < trackStart (original, 3); ++line)
            EXPECT_EQ (written[line], original[line]);
        // The melody has six notes, so a larger count shows that chords were written.
        EXPECT_GT (notesOfTrack (juce::File (results[(size_t) i].outputFile), 3).size(), 6u);
    }

    EXPECT_TRUE (run (algorithm, input, {}, 0).empty());
    EXPECT_EQ (run (algorithm, input, {}, 1).front().variantLabel, "Chords");
}

TEST (ChordGenerator, VariantsUseTheNumberedRhythmsAndLengthFactors)
{
    const auto input = writeInput ({ { 60, 0, 1 }, { 64, 1, 1 }, { 67, 2, 1 }, { 72, 3, 1 } });
    Gen algorithm;
    const auto results = run (algorithm, input, makeParams ({ { "rhythmPattern", "Block Chords" } }), 3);
    ASSERT_EQ (results.size(), 3u);

    // The index is the variant number. Variant 1 leaves out the second Block Chords onset and
    // variant 2 the third, with the base length of 360 scaled by 0.7 and 1.3. Even 467 ends 13
    // ticks before the next onset at 480, so the lengths arrive uncut.
    const std::vector<std::set<int>> expectedStarts { { 0, 480, 960, 1440 }, { 0, 960, 1440 }, { 0, 480, 1440 } };
    const std::vector<int> expectedLengths { 360, 252, 467 };

    for (size_t i = 0; i < 3; ++i)
    {
        std::set<int> starts;
        for (const auto& note : notesOfTrack (juce::File (results[i].outputFile), 1))
        {
            starts.insert (note.startTick);
            EXPECT_EQ (note.durationTicks, expectedLengths[i]);
        }
        EXPECT_EQ (starts, expectedStarts[i]);
    }
}

TEST (ChordGenerator, ATinyTimeFormatIsReadAtFourHundredEightyTicks)
{
    // The value 2 is given both to the sequence and to the file, so the beats are laid out in the
    // same resolution the file declares.
    const auto input = writeTracks ({ makeSequence ({ { 60, 0, 1 }, { 64, 1, 1 }, { 67, 2, 1 } }, 2) }, "tiny.mid", 2);
    Gen algorithm;
    const auto results = run (algorithm, input, {}, 1);
    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_EQ (timeFormatOf (juce::File (results[0].outputFile)), 480);
}

TEST (ChordGenerator, AnOutputFolderThatCannotBeWrittenFailsTheVariant)
{
    const auto input = writeInput ({ { 60, 0, 1 }, { 64, 1, 1 } });
    Gen algorithm;
    BaseAlgorithm::Parameters parameters;
    // Calls process directly to choose the output folder. The failure is reported inside the
    // result and the variant still occupies its place in the list, so callers have to look at
    // success before using outputFile.
    const auto results = algorithm.process (input, home().getChildFile ("no/such/folder"), parameters, 1);
    ASSERT_EQ (results.size(), 1u);
    EXPECT_FALSE (results[0].success);
    EXPECT_EQ (results[0].errorMessage, "Failed to create output file");
    EXPECT_TRUE (results[0].outputFile.isEmpty());
}

TEST (ChordGenerator, ReadsOnlyItsThreeKeys)
{
    // Complexity is lower-cased, which lets "7TH (4)" meet the "7th" prefix. The rhythm and
    // variation keep their case because both are matched exactly. The voicing range given here is
    // ignored and stays at its default.
    const auto p = Gen::readParams (makeParams ({ { "rhythmPattern", "House Stab" }, { "harmonicVariation", "Full" },
                                                  { "complexity", "7TH (4)" }, { "voicingRange", "high" } }));
    EXPECT_EQ (p.rhythmPattern, "House Stab");
    EXPECT_EQ (p.harmonicVariation, "Full");
    EXPECT_EQ (p.complexity, "7th (4)");
    EXPECT_EQ (p.voicingRange, "mid");

    const auto defaults = Gen::readParams (juce::var ("not an object"));
    EXPECT_EQ (defaults.rhythmPattern, "Follow melody");
    EXPECT_EQ (defaults.complexity, "triads");
}

TEST (ChordGenerator, LogsTheRunAtDebugLevel)
{
    // Has to come before the run, since the messages looked for below are written at debug level.
    enableDebugLogging();
    const auto input = writeInput ({ { 60, 0, 1 }, { 64, 1, 1 }, { 67, 2, 1 } });
    Gen algorithm;
    run (algorithm, input, {}, 1);
    EXPECT_TRUE (logContains ("ChordGen: Processing take.mid rhythm=Follow melody variation=None complexity=triads variations=1"));
    EXPECT_TRUE (logContains ("ChordGen voicing: chord="));
    EXPECT_TRUE (logContains ("ChordGen: Created take_ChordGen_Chords_"));
}
} // namespace

namespace
{
using namespace orvantis::test::algorithms;

TEST (ChordGenerator, AFileOfOnlyDrumsAndEmptyTracksComesBackUnchanged)
{
    std::vector<juce::MidiMessageSequence> tracks (2);
    for (int i = 0; i < 4; ++i)
    {
        tracks[0].addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), i * 480);
        tracks[0].addEvent (juce::MidiMessage::noteOff (10, 38), i * 480 + 120);
    }
    // Nothing here can be harmonised, yet the run must still succeed and write a file whose events
    // equal the input's.
    const auto input = writeTracks (tracks, "drums.mid");

    ChordGeneratorAlgorithm algorithm;
    const auto results = run (algorithm, input, {}, 1);
    ASSERT_TRUE (results[0].success) << results[0].errorMessage;
    EXPECT_EQ (eventsOf (juce::File (results[0].outputFile)), eventsOf (input));
}
} // namespace

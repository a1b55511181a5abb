/*
 * Tests the chord-to-melody algorithm from its parameters up to the files it writes. The early
 * cases call single steps directly: reading parameters, finding or inferring chords, laying out a
 * rhythm grid, and making a melody from a library pattern or from chord tones. The later ones run
 * whole requests on MIDI files and read the written tracks back, or apply phrasing to a file in
 * place. Random steps take a seeded generator, so expectations are either exact for one seed or
 * are limits that must hold over several.
 */
#include "algorithms/toolkit/MidiConverter.h"
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"
#include "algorithms/harmony/MelodyLibrary.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "helpers/AlgorithmTestFiles.h"

#include <thread>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::algorithms;
using C2M = Chord2MelodyAlgorithm;
using Notes = std::vector<MidiAlgorithms::NoteEvent>;
using Chords = std::vector<C2M::ChordInfo>;

C2M::Chord2MelParams defaults()
{
    return {};
}

// One bar of C major followed by one bar of A minor, at 480 ticks per quarter note.
Chords twoChords()
{
    return { { 0, "Major", 0, 1920 }, { 9, "Minor", 1920, 3840 } };
}

// Expects the notes in order of their starts, since each is compared only with the previous note
// of the same pitch and channel. Notes that merely touch fail too: the next one has to start after
// the end tick.
void expectNoSamePitchOverlap (const Notes& notes)
{
    std::map<int, long long> lastEnd;

    for (const auto& note : notes)
    {
        // A channel has 128 pitches, so this gives a separate key for each pair of channel and
        // pitch.
        const auto key = note.channel * 128 + note.pitch;
        // The lookup keeps a first note at tick 0 from being compared with the zero that the map
        // would insert for a new key.
        if (lastEnd.count (key))
        {
            EXPECT_LT (lastEnd[key], note.startTick) << "pitch " << note.pitch << " at " << note.startTick;
        }
        lastEnd[key] = (long long) note.startTick + note.durationTicks;
    }
}

//==============================================================================
TEST (Chord2MelodyParameters, AreClampedAndReadAsTextOrNumbers)
{
    // Density and note length are given in percent and read as fractions, so 150 becomes 1.5 and
    // is held at 1.0. Notes are held within 0 to 127, and a low note above the high note is left
    // as it is.
    const auto p = C2M::readParams (makeParams ({ { "density", 150 }, { "noteLength", "-5" }, { "lowNote", 200 },
                                                  { "highNote", "-3" }, { "source", "patterns" }, { "phrasing", "Tight" } }));
    EXPECT_DOUBLE_EQ (p.density, 1.0);
    EXPECT_DOUBLE_EQ (p.noteLength, 0.0);
    EXPECT_EQ (p.lowNote, 127);
    EXPECT_EQ (p.highNote, 0);
    EXPECT_EQ (p.source, "patterns");
    EXPECT_EQ (p.phrasing, "Tight");

    // A void value and a NaN both fall back to the default of 0.5. A NaN needs that extra care
    // because comparisons with it are false, so ordinary clamping would let it through.
    const auto unset = C2M::readParams (makeParams ({ { "density", juce::var() } }));
    EXPECT_DOUBLE_EQ (unset.density, 0.5);
    EXPECT_DOUBLE_EQ (C2M::readParams (makeParams ({ { "density", std::nan ("") } })).density, 0.5);
}

TEST (Chord2MelodyParameters, SuppliedChordsConvertAtTheirTempoAndBadSpansAreLeftOut)
{
    juce::Array<juce::var> chords;
    chords.add (makeParams ({ { "root", 14 }, { "type", "Minor" }, { "startTime", 0.5 }, { "endTime", 1.0 } }));
    // This chord ends before it starts and the next has no times at all. Neither spans any time,
    // so only the first of the three is kept.
    chords.add (makeParams ({ { "root", 0 }, { "type", "Major" }, { "startTime", 2.0 }, { "endTime", 1.0 } }));
    chords.add (makeParams ({ { "root", 0 }, { "type", "Major" } }));

    const auto p = C2M::readParams (makeParams ({ { "precomputedChords", chords }, { "chordTempo", 0 } }));
    ASSERT_EQ (p.precomputedChords.size(), 1u);
    // Reading keeps the root as it was supplied; it is reduced to a pitch class only when
    // findChords turns seconds into ticks.
    EXPECT_EQ (p.precomputedChords[0].root, 14);

    // A tempo of 0 counts as 120 BPM: 0.5 s is one quarter note.
    const auto found = C2M::findChords ({ { 60, 0, 480, 90, 0 } }, 480, 1920, p, false);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].root, 2); // 14 read as a pitch class
    EXPECT_EQ (found[0].startTick, 480);
    EXPECT_EQ (found[0].endTick, 960);
    EXPECT_EQ (found[0].type, "Minor");
}

//==============================================================================
struct InferCase
{
    const char* name;
    Notes notes;
    // One root per bar, so the size of the list also sets how many bars are analysed.
    std::vector<int> roots;
};

class InferredChords : public ::testing::TestWithParam<InferCase> {};

TEST_P (InferredChords, TakeTheMostStartedPitchClassOfEachBar)
{
    const auto& c = GetParam();
    std::vector<int> roots;
    // The length is passed in explicitly, which is why bars without notes still get a chord.
    for (const auto& chord : C2M::inferChordsFromMelody (c.notes, 480, (int) c.roots.size() * 1920))
    {
        roots.push_back (chord.root);
        EXPECT_EQ (chord.type, "Major");
        EXPECT_EQ (chord.endTick - chord.startTick, 1920);
    }
    EXPECT_EQ (roots, c.roots);
}

// In the first case 64 and 76 are both pitch class 4, which outnumbers the single G by two starts
// to one. In the third, bar 0 borrows root 2 from the first note in bar 1, bar 2 carries it on,
// and 69 gives 9 in bar 3. With no notes at all the root is 0.
INSTANTIATE_TEST_SUITE_P (Bars, InferredChords, ::testing::Values (
    InferCase { "TwoEOneG", { { 64, 0, 100, 90, 0 }, { 67, 480, 100, 90, 0 }, { 76, 960, 100, 90, 0 } }, { 4 } },
    InferCase { "TieTakesTheLowerClass", { { 67, 0, 100, 90, 0 }, { 60, 480, 100, 90, 0 } }, { 0 } },
    // An empty bar continues the previous bar's root; bars before the first note take its root.
    InferCase { "EmptyBarsContinue", { { 62, 1920, 100, 90, 0 }, { 69, 5760, 100, 90, 0 } }, { 2, 2, 2, 9 } },
    InferCase { "NoNotesAtAll", {}, { 0, 0 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Chord2MelodyChords, ASingleMelodyNoteGivesOneChordOnItsPitchClass)
{
    const auto chords = C2M::findChords ({ { 65, 0, 480, 90, 0 } }, 480, 1920, defaults(), false);
    ASSERT_EQ (chords.size(), 1u);
    EXPECT_EQ (chords[0].root, 5);
}

//==============================================================================
TEST (Chord2MelodyGrid, HoldsEveryChordStartSortedWithoutDuplicates)
{
    for (juce::uint64 seed = 1; seed <= 20; ++seed)
    {
        MidiAlgorithms::RandomGenerator random (seed);
        // Two chords start at tick 0 on purpose: that onset may appear only once in the grid.
        const Chords chords { { 0, "Major", 0, 1920 }, { 7, "Major", 0, 1920 }, { 5, "Major", 1920, 3840 } };
        const auto grid = C2M::generateRhythmGrid (chords, 3840, 0.2375, 480, random);

        EXPECT_TRUE (std::is_sorted (grid.begin(), grid.end()));
        EXPECT_EQ (std::set<int> (grid.begin(), grid.end()).size(), grid.size());
        EXPECT_EQ (grid.front(), 0);
        // The start of the chord at 1920 must be there whatever the seed, even at a low density,
        // so that a chord change is not passed over.
        EXPECT_NE (std::find (grid.begin(), grid.end(), 1920), grid.end());

        for (auto onset : grid)
            EXPECT_EQ (onset % 120, 0);
    }
}

TEST (Chord2MelodyGrid, KeepsTwoOnsetsPerBarAtTheLowestDensity)
{
    MidiAlgorithms::RandomGenerator random (5);
    // The chord lasts 3840 ticks, which is two bars, so a minimum of two onsets per bar gives four
    // even at density 0.
    EXPECT_GE (C2M::generateRhythmGrid ({ { 0, "Major", 0, 3840 } }, 3840, 0.0, 480, random).size(), 4u);
}

//==============================================================================
TEST (Chord2MelodyPatternMode, StartsNearTheAnchorInTheScale)
{
    MidiAlgorithms::RandomGenerator random (17);
    juce::StringArray used;
    // A C major scale fits these notes best.
    const Notes input { { 60, 0, 480, 90, 0 }, { 62, 480, 480, 90, 0 }, { 64, 960, 480, 90, 0 }, { 65, 1440, 480, 90, 0 },
                        { 67, 1920, 480, 90, 0 }, { 69, 2400, 480, 90, 0 }, { 71, 2880, 480, 90, 0 }, { 72, 3360, 480, 90, 0 } };
    const auto scale = C2M::chooseScale (input);
    EXPECT_EQ (scale.root % 12, 0);
    EXPECT_EQ (scale.name, "Major");

    // The used list is passed by reference and receives the name of the pattern that was taken,
    // which is how later calls avoid it.
    const auto melody = C2M::patternMelody (input, { { 0, "Major", 0, 3840 } }, 480, 3840, defaults(), random, used);
    ASSERT_FALSE (melody.empty());
    EXPECT_EQ (melody.front().pitch, 55); // the anchor 54 is outside C major; 55 is tried first
    EXPECT_EQ (used.size(), 1);

    for (const auto& note : melody)
    {
        EXPECT_TRUE (scale.containsPitch (note.pitch));
        // The limits 48 and 72 are the default note range, and the check on the end keeps the last
        // note inside the two bars.
        EXPECT_GE (note.pitch, 48);
        EXPECT_LE (note.pitch, 72);
        EXPECT_LE (note.startTick + note.durationTicks, 3840);
        EXPECT_EQ (note.channel, 0);
        EXPECT_GE (note.velocity, 80);
        EXPECT_LE (note.velocity, 100);
    }

    // A note may end exactly where the next one starts but not later, so the melody has one voice.
    for (size_t i = 1; i < melody.size(); ++i)
        EXPECT_LE (melody[i - 1].startTick + melody[i - 1].durationTicks, melody[i].startTick);
}

TEST (Chord2MelodyPatternMode, AOneNoteRangeGivesThatPitchOnly)
{
    MidiAlgorithms::RandomGenerator random (3);
    juce::StringArray used;
    auto p = defaults();
    // With equal limits there is a single pitch left, and pattern steps in either direction have
    // to stay on it.
    p.lowNote = p.highNote = 64;

    for (const auto& note : C2M::patternMelody ({ { 60, 0, 1920, 90, 0 } }, twoChords(), 480, 3840, p, random, used))
        EXPECT_EQ (note.pitch, 64);
}

TEST (Chord2MelodyPatternMode, VariantsTakeDifferentPatternsUntilTheLibraryIsUsedUp)
{
    MidiAlgorithms::RandomGenerator random (8);
    juce::StringArray used;
    const Notes input { { 60, 0, 1920, 90, 0 } };

    // The list is shared by the three calls, as it would be by the variants of one request, so
    // each call adds a new name.
    for (int i = 0; i < 3; ++i)
        C2M::patternMelody (input, twoChords(), 480, 3840, defaults(), random, used);

    EXPECT_EQ (used.size(), 3);
    EXPECT_EQ (std::set<juce::String> (used.begin(), used.end()).size(), 3u);

    // Filling in the remaining names leaves no unused pattern. The next call then has to empty the
    // list before choosing, and it ends up holding just that choice.
    for (const auto& pattern : MelodyLibrary::getPatterns())
        used.addIfNotAlreadyThere (pattern.name);

    C2M::patternMelody (input, twoChords(), 480, 3840, defaults(), random, used);
    EXPECT_EQ (used.size(), 1); // started again
}

TEST (Chord2MelodyPatternMode, IsTheSameForTheSameSeed)
{
    // Generator and used list are both created anew for each call. Sharing either would give the
    // second call a different starting state.
    const auto make = [] { MidiAlgorithms::RandomGenerator random (99); juce::StringArray used;
                           return C2M::patternMelody ({ { 60, 0, 1920, 90, 0 } }, twoChords(), 480, 3840, defaults(), random, used); };
    const auto a = make(), b = make();
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].pitch, b[i].pitch);
        EXPECT_EQ (a[i].startTick, b[i].startTick);
    }
}

//==============================================================================
TEST (Chord2MelodyGeneratedMode, UsesOnlyTonesOfTheChordsWithTheirOwnThirds)
{
    // C major and A minor: no C sharp or G sharp, whatever the chord type is called.
    for (auto minorName : { "Minor", "minor7", "m7", "Min7" })
    {
        for (juce::uint64 seed = 1; seed <= 10; ++seed)
        {
            MidiAlgorithms::RandomGenerator random (seed);
            const Chords chords { { 0, "Major", 0, 1920 }, { 9, minorName, 1920, 3840 } };

            for (const auto& note : C2M::generatedMelody (chords, 480, 3840, defaults(), random))
            {
                const auto pitchClass = note.pitch % 12;
                EXPECT_TRUE (pitchClass != 1 && pitchClass != 8) << minorName << " " << note.pitch;

                // The second chord starts at 1920, so a note is judged by its start. The classes
                // allowed over A are the root 9, minor third 0, fifth 4, minor seventh 7, ninth 11
                // and eleventh 2.
                if (note.startTick >= 1920)
                {
                    EXPECT_TRUE (pitchClass == 9 || pitchClass == 0 || pitchClass == 4 || pitchClass == 7 || pitchClass == 11 || pitchClass == 2)
                        << minorName << " " << note.pitch;
                }
            }
        }
    }
}

TEST (Chord2MelodyGeneratedMode, RepeatsTheTwoBarMotif)
{
    MidiAlgorithms::RandomGenerator random (12);
    // One chord over all four bars keeps the harmony constant, so the second half can be compared
    // with the first pitch by pitch.
    const Chords chords { { 0, "Major", 0, 7680 } };
    const auto melody = C2M::generatedMelody (chords, 480, 7680, defaults(), random);

    std::vector<MidiAlgorithms::NoteEvent> first, second;
    for (const auto& note : melody)
        (note.startTick < 3840 ? first : second).push_back (note);

    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].pitch, second[i].pitch);
        EXPECT_EQ (first[i].startTick + 3840, second[i].startTick);
        // The repeat keeps pitch and rhythm but may vary in loudness, from 10 below the first pass
        // to 9 above it.
        EXPECT_GE (second[i].velocity - first[i].velocity, -10);
        EXPECT_LE (second[i].velocity - first[i].velocity, 9);
    }

    // Three bars: the motif once and its first bar again.
    MidiAlgorithms::RandomGenerator again (12);
    for (const auto& note : C2M::generatedMelody (chords, 480, 5760, defaults(), again))
        EXPECT_LE (note.startTick + note.durationTicks, 5760);
}

TEST (Chord2MelodyGeneratedMode, ARangeWithoutChordTonesGivesNoNotes)
{
    MidiAlgorithms::RandomGenerator random (1);
    auto p = defaults();
    // Pitches 61 and 62 are C sharp and D, and neither is used for a plain C major chord. The
    // result is then an empty melody rather than the nearest pitch outside the range.
    p.lowNote = 61;
    p.highNote = 62;
    EXPECT_TRUE (C2M::generatedMelody ({ { 0, "Major", 0, 1920 } }, 480, 1920, p, random).empty());

    p.lowNote = 60;
    p.highNote = 60;
    for (const auto& note : C2M::generatedMelody ({ { 0, "Major", 0, 1920 } }, 480, 1920, p, random))
        EXPECT_EQ (note.pitch, 60);
}

//==============================================================================
TEST (Chord2Melody, ProcessLabelsVariantsAndKeepsTheDrumTrack)
{
    std::vector<juce::MidiMessageSequence> tracks (1);
    // JUCE counts MIDI channels from 1, so channel 10 is the General MIDI drum channel. The drums
    // come first in the file and the chords second, which fixes the track numbers read below.
    tracks[0].addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0);
    tracks[0].addEvent (juce::MidiMessage::noteOff (10, 36), 240);
    tracks.push_back (makeSequence (fourBarChordProgression()));
    const auto input = writeTracks (tracks, "band.mid");

    C2M algorithm;
    const auto single = run (algorithm, input, {}, 1);
    ASSERT_EQ (single.size(), 1u);
    // A single variant carries the bare label; with several, a number starting at 1 is added.
    EXPECT_EQ (single[0].variantLabel, "C2M");

    for (auto source : { "Patterns", "Random" })
    {
        const auto results = run (algorithm, input, makeParams ({ { "source", source } }), 3);
        ASSERT_EQ (results.size(), 3u);

        for (int i = 0; i < 3; ++i)
        {
            const auto& result = results[(size_t) i];
            ASSERT_TRUE (result.success) << result.errorMessage;
            EXPECT_EQ (result.variantLabel, "C2M" + juce::String (i + 1));

            const juce::File file (result.outputFile);
            EXPECT_TRUE (file.getFileName().startsWith ("band_Chord2Mel_C2M_"));
            // The drum track comes back with its one note, while the second track now holds the
            // melody in place of the chords.
            EXPECT_EQ (notesOfTrack (file, 0).size(), 1u);
            EXPECT_EQ (notesOfTrack (file, 0)[0].pitch, 36);

            const auto melody = notesOfTrack (file, 1);
            EXPECT_FALSE (melody.empty());
            expectNoSamePitchOverlap (melody);
            for (const auto& note : melody)
                EXPECT_LE (note.startTick + note.durationTicks, 4 * 1920);
        }
    }

    // A count of zero gives no results, not one by default.
    EXPECT_TRUE (run (algorithm, input, {}, 0).empty());
}

TEST (Chord2Melody, OneObjectServesOverlappingRuns)
{
    // The supplied chords belong to each run, so two runs at once keep their own.
    const auto input = chordProgressionInput();
    juce::Array<juce::var> chords;
    chords.add (makeParams ({ { "root", 0 }, { "type", "Major" }, { "startTime", 0.0 }, { "endTime", 8.0 } }));

    // Both threads use this one object. One supplies a chord that covers the 8 seconds and the
    // other supplies none, so state kept in the object would mix the two.
    C2M algorithm;
    std::vector<BaseAlgorithm::Result> a, b;
    std::thread first ([&] { for (int i = 0; i < 10; ++i) a = run (algorithm, input, makeParams ({ { "precomputedChords", chords } }), 2); });
    std::thread second ([&] { for (int i = 0; i < 10; ++i) b = run (algorithm, input, {}, 2); });
    // Each vector is written by one thread only and read after both have been joined, so the
    // vectors need no lock.
    first.join();
    second.join();

    for (const auto& result : a)
        EXPECT_TRUE (result.success);
    for (const auto& result : b)
        EXPECT_TRUE (result.success);
}

//==============================================================================
juce::File tenNotes (const juce::String& name)
{
    // Ten quarter notes follow each other without a gap, each a semitone higher. Changes in length
    // or start can then be read off directly.
    std::vector<FixtureNote> notes;
    for (int i = 0; i < 10; ++i)
        notes.push_back ({ 60 + i, (double) i, 1.0 });
    return writeInput (notes, name);
}

TEST (Chord2MelodyPhrasing, TightShortensPhraseEndsAndOpensGaps)
{
    const auto file = tenNotes ("tight.mid");
    C2M::applyPhrasing (file, "Tight");
    const auto notes = notesOfTrack (file, 1);
    ASSERT_EQ (notes.size(), 10u);

    for (int i = 0; i < 10; ++i)
    {
        // Phrases are five notes long, so indices 4 and 9 end one. Inside a phrase 480 is scaled
        // by 0.88 to 422.4, and a phrase end by a further 0.7 to about 295.7. The gap of 120 ticks
        // after the first phrase moves notes 5 to 9 back by that much.
        const auto last = (i + 1) % 5 == 0;
        EXPECT_NEAR (notes[(size_t) i].durationTicks, last ? 295.7 : 422.4, 1.0) << i;
        EXPECT_EQ (notes[(size_t) i].startTick, i * 480 + (i >= 5 ? 120 : 0)) << i;
    }
}

TEST (Chord2MelodyPhrasing, LooseKeepsAShortNoteAtThirtyTicks)
{
    // The lambda is called on the spot to build the sequence. Its first note is shorter than the
    // minimum and its second has a note-on only.
    const auto file = writeTracks ({ [] { juce::MidiMessageSequence s;
                                          s.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
                                          s.addEvent (juce::MidiMessage::noteOff (1, 60), 20);
                                          s.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 480); // never ended
                                          return s; }() }, "loose.mid");
    C2M::applyPhrasing (file, "Loose");
    const auto notes = notesOfTrack (file, 0);
    ASSERT_EQ (notes.size(), 2u);
    // The 20-tick note comes out longer than it went in, because the minimum of 30 applies after
    // the scaling. The open note counts as 480 ticks, and a factor of 0.6 makes it 288.
    EXPECT_EQ (notes[0].durationTicks, 30);
    EXPECT_EQ (notes[1].durationTicks, 288); // a note without its note-off lasts a quarter note before the factor
}

TEST (Chord2MelodyPhrasing, OtherTextsLeaveTheFileByteForByte)
{
    const auto file = tenNotes ("legato.mid");
    juce::MemoryBlock before;
    file.loadFileAsData (before);

    // The names are matched with their exact case, so "tight" is not Tight. Comparing bytes rather
    // than notes also catches a file that was written again with equal notes but a different
    // layout.
    for (auto text : { "None/Legato", "tight", "" })
    {
        C2M::applyPhrasing (file, text);
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after, before) << text;
    }
}

TEST (Chord2MelodyPhrasing, LeavesDrumTracksAndKeepsAnUnreadableFile)
{
    std::vector<juce::MidiMessageSequence> tracks (1);
    for (int i = 0; i < 8; ++i)
    {
        tracks[0].addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), i * 240);
        tracks[0].addEvent (juce::MidiMessage::noteOff (10, 36), i * 240 + 100);
    }
    const auto file = writeTracks (tracks, "drums.mid");
    const auto before = notesOfTrack (file, 0);
    // The same hits on a melodic channel would be shortened; on channel 10 both starts and lengths
    // must stay.
    C2M::applyPhrasing (file, "Natural");
    const auto after = notesOfTrack (file, 0);
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].startTick, before[i].startTick);
        EXPECT_EQ (after[i].durationTicks, before[i].durationTicks);
    }

    const auto broken = home().getChildFile ("broken.mid");
    broken.replaceWithText ("garbage");
    // Text that cannot be parsed as MIDI has to be left alone instead of being replaced by an
    // empty file.
    C2M::applyPhrasing (broken, "Natural");
    EXPECT_EQ (broken.loadFileAsString(), "garbage");
}
} // namespace

namespace
{
using namespace orvantis::test;
using namespace orvantis::test::algorithms;

TEST (Chord2Melody, TinyAndTimecodeFormatsAreReadAtFourHundredEightyTicks)
{
    // A positive time format is a number of ticks per quarter note, here only 2, while a negative
    // one stands for timecode. The output must use 480 in both cases.
    for (auto format : { 2, -1 })
    {
        const auto input = writeTracks ({ makeSequence (fourBarChordProgression(), 2) }, "format.mid", format);
        Chord2MelodyAlgorithm algorithm;
        const auto results = run (algorithm, input, makeParams ({ { "source", "Random" } }), 1);
        ASSERT_TRUE (results[0].success) << results[0].errorMessage;
        EXPECT_EQ (timeFormatOf (juce::File (results[0].outputFile)), 480);
        // There is no drum track in this input, so the melody is in track 0.
        EXPECT_FALSE (notesOfTrack (juce::File (results[0].outputFile), 0).empty());
    }
}

TEST (Chord2Melody, LogsTheRunAtDebugLevel)
{
    // This has to come before the runs, since debug messages are only recorded while that level is
    // on.
    enableDebugLogging();
    const auto input = chordProgressionInput();
    Chord2MelodyAlgorithm algorithm;
    run (algorithm, input, {}, 1);
    run (algorithm, input, makeParams ({ { "source", "Random" } }), 1);

    // The run was given no parameters, so this line also pins down the defaults: density 0.5, note
    // length 0.6, range 48 to 72 and no phrasing.
    EXPECT_TRUE (logContains ("Chord2Mel: Processing chords.mid source=Patterns density=0.50 noteLength=0.60 range=48-72 phrasing=None/Legato variations=1"));
    EXPECT_TRUE (logContains ("Chord2Mel [Patterns]: Using '"));
    EXPECT_TRUE (logContains (", lowNote=48 highNote=72, "));
    EXPECT_TRUE (logContains ("Chord2Mel [Generated]: Input = chords, found "));
    EXPECT_TRUE (logContains ("notes generated"));
}
} // namespace

namespace
{
using namespace orvantis::test::algorithms;

TEST (Chord2MelodyPhrasing, ProcessPhrasesItsMelodyBeforeWritingIt)
{
    const auto input = chordProgressionInput();
    Chord2MelodyAlgorithm algorithm;

    for (auto source : { "Patterns", "Random" })
    {
        const auto results = run (algorithm, input, makeParams ({ { "phrasing", "Tight" }, { "source", source }, { "density", 100 } }), 1);
        ASSERT_TRUE (results[0].success) << results[0].errorMessage;

        auto notes = notesOfTrack (juce::File (results[0].outputFile), 1);
        // The phrase positions are counted in order of start, and a stable sort keeps notes with
        // equal starts in the order they were read.
        std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startTick < b.startTick; });
        // More than five notes are needed for the first phrase end, index 4, to have a note after
        // it. The expected gap is the 120 ticks of Tight, less one for rounding.
        ASSERT_GT (notes.size(), 5u) << source;

        // Pattern mode's notes end by the next onset, so each phrase end is followed by the whole
        // gap; generated mode's notes may reach over the next onset.
        for (size_t i = 4; i + 1 < notes.size() && juce::String (source) == "Patterns"; i += 5)
            EXPECT_GE (notes[i + 1].startTick - (notes[i].startTick + notes[i].durationTicks), 119) << source << " after note " << i;

        // The minimum length holds for both sources, even where a short generated note is cut
        // further at a phrase end.
        for (const auto& note : notes)
            EXPECT_GE (note.durationTicks, 30);
    }
}
} // namespace

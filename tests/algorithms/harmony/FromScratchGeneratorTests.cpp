/*
 * Runs the chord and melody generators with seeded random sources and checks the MIDI they return.
 * Clips come either through the chords and melody helpers or straight from the generators, and
 * notesOf turns the buffer into a note list that the assertions can read. Reading a buffer back is
 * itself a check, since notesOf fails the test on a note-off without a note-on or a note left
 * sounding. Positions are worked out at 480 ticks per quarter note, so a bar of four quarters is
 * 1920 ticks. Where a random source must stay unused, a second one with the same seed is compared
 * with it afterwards.
 */
#include "algorithms/harmony/ChordFromScratchGenerator.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "algorithms/harmony/MelodyFromScratchGenerator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
/** One note of a buffer, timed in samples. */
struct SampledNote
{
    int pitch;
    int onSample;
    int offSample;
    int velocity;
    int channel;
};

// Pairs note-offs with note-ons by pitch, oldest first, and returns the notes in note-on order.
// The open map holds indices into the result rather than pointers, because push_back may move the
// elements. The channel plays no part in the pairing.
std::vector<SampledNote> notesOf (const juce::MidiBuffer& buffer)
{
    std::vector<SampledNote> notes;
    std::map<int, std::vector<size_t>> open;

    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
        {
            open[message.getNoteNumber()].push_back (notes.size());
            // The end stays at -1 until a note-off arrives. JUCE counts channels from 1, so one is
            // subtracted to make the first channel 0.
            notes.push_back ({ message.getNoteNumber(), metadata.samplePosition, -1, message.getVelocity(), message.getChannel() - 1 });
        }
        else if (message.isNoteOff())
        {
            auto& waiting = open[message.getNoteNumber()];
            EXPECT_FALSE (waiting.empty()) << "a note-off without its note-on";
            if (! waiting.empty())
            {
                notes[waiting.front()].offSample = metadata.samplePosition;
                waiting.erase (waiting.begin());
            }
        }
    }

    for (const auto& [pitch, waiting] : open)
        EXPECT_TRUE (waiting.empty()) << "note " << pitch << " never ends";

    return notes;
}

// Divides by 480 to get quarter notes, then scales to seconds and samples, dropping the fraction.
// Tick 480 at 120 BPM and 48000 Hz is 1 * 0.5 * 48000 = 24000, and a 1920-tick bar is 96000.
int sampleOfTick (int tick, double bpm, double rate)
{
    return (int) (tick / 480.0 * (60.0 / bpm) * rate);
}

// Fixes the mood to none and the chords to triads. The genre travels twice, as an enum value and
// as a name, and the two are independent here: a test that passes Techno without a name still
// sends "House".
juce::MidiBuffer chords (int key, ChordMarkovLibrary::ScaleMode mode, MusicGenre::Genre genre, int bars, const char* rhythm,
                         juce::Random& random, bool humanize = false, const char* genreName = "House", double bpm = 120.0, double rate = 48000.0)
{
    return ChordFromScratchGenerator::generate (key, mode, genre, ChordMarkovLibrary::none, bars, rhythm, "triads", bpm, rate, random, genreName, humanize);
}

//==============================================================================
TEST (ChordFromScratch, SustainedBarsEndOnTheHouseCadence)
{
    juce::Random random (3);
    const auto notes = notesOf (chords (0, ChordMarkovLibrary::minor, MusicGenre::House, 4, "Sustained 1 bar", random));

    std::map<int, std::set<int>> byBar;
    for (const auto& note : notes)
    {
        EXPECT_EQ (note.velocity, 90);
        EXPECT_EQ (note.channel, 0);
        // A zero remainder means the chord starts exactly on a bar line. The next check lets it
        // last one bar at most.
        EXPECT_EQ (note.onSample % sampleOfTick (1920, 120.0, 48000.0), 0);
        EXPECT_LE (note.offSample - note.onSample, sampleOfTick (1920, 120.0, 48000.0));
        // Reducing to pitch classes makes the comparison independent of octave and inversion.
        byBar[note.onSample / sampleOfTick (1920, 120.0, 48000.0)].insert (note.pitch % 12);
    }

    // Stops the test here if a bar has no chord, since byBar[2] would otherwise quietly create an
    // empty set.
    ASSERT_EQ (byBar.size(), 4u);
    // C minor: VI is A flat major, VII B flat major.
    EXPECT_EQ (byBar[2], (std::set<int> { 8, 0, 3 }));
    EXPECT_EQ (byBar[3], (std::set<int> { 10, 2, 5 }));
}

TEST (ChordFromScratch, VoicesTheKeysChordsInTheMiddleRegister)
{
    // Pitch class 9 lands on 57, which is 48 + 9, and the minor triad adds 3 and 7 semitones to
    // give 60 and 64.
    EXPECT_EQ (ChordGeneratorAlgorithm::buildChordVoicing (9, ChordGeneratorAlgorithm::getChordQualityForDegree (0, "Minor", "triads"), "mid"),
               (std::vector<int> { 57, 60, 64 }));

    for (auto mode : { ChordMarkovLibrary::major, ChordMarkovLibrary::minor, ChordMarkovLibrary::dorian,
                       ChordMarkovLibrary::mixolydian, ChordMarkovLibrary::phrygian, ChordMarkovLibrary::lydian })
    {
        juce::Random random (11);
        const auto notes = notesOf (chords (2, mode, MusicGenre::Techno, 8, "Block Chords", random));
        EXPECT_FALSE (notes.empty());

        for (const auto& note : notes)
        {
            EXPECT_GE (note.pitch, 48);
            EXPECT_LE (note.pitch, 72);
        }
    }
}

TEST (ChordFromScratch, PlacesTicksAtTheirSamples)
{
    juce::Random random (8);
    const auto notes = notesOf (chords (0, ChordMarkovLibrary::major, MusicGenre::RnB, 2, "Block Chords", random, false, "RnB", 120.0, 48000.0));
    std::set<int> onsets;
    for (const auto& note : notes)
        onsets.insert (note.onSample);

    EXPECT_TRUE (onsets.count (24000));  // tick 480
    EXPECT_TRUE (onsets.count (96000));  // tick 1920, the second bar
    // The set is sorted, so its last element is the latest onset: tick 3360, the fourth beat of
    // the second bar, at sample 168000.
    EXPECT_EQ (*onsets.rbegin(), sampleOfTick (1920 + 1440, 120.0, 48000.0));
}

TEST (ChordFromScratch, MixedChangesPatternFromBarToBarWithinThePalette)
{
    juce::Random random (21);
    const juce::StringArray trap { "Trap Halftime", "Trap Sparse", "Sustained 1 bar", "Block Chords" };
    juce::String previous;

    for (int bar = 0; bar < 50; ++bar)
    {
        // The previous result is passed back in on the next turn, which is what lets the resolver
        // avoid playing one pattern in two bars running.
        const auto pattern = ChordFromScratchGenerator::resolveBarPattern ("Mixed", "Trap", previous, random);
        EXPECT_TRUE (trap.contains (pattern)) << pattern;
        EXPECT_NE (pattern, previous);
        previous = pattern;
    }

    juce::Random other (4);
    const juce::StringArray house { "House Stab", "Block Chords", "Offbeat Stabs", "Sustained 0.50 bar" };
    // "Disco" is expected to draw from the same pool as house.
    EXPECT_TRUE (house.contains (ChordFromScratchGenerator::resolveBarPattern ("Mixed", "Disco", {}, other)));

    // A pattern asked for by name must cost no random draw. Both sources start from seed 4, so
    // their next numbers agree only if the resolver left the first one alone.
    juce::Random untouched (4), reference (4);
    EXPECT_EQ (ChordFromScratchGenerator::resolveBarPattern ("Trap Sparse", "Trap", {}, untouched), "Trap Sparse");
    EXPECT_EQ (untouched.nextInt(), reference.nextInt());
}

TEST (ChordFromScratch, HumanisedChordsStayTogetherInsideTheirBars)
{
    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        juce::Random random (seed);
        const auto bar = sampleOfTick (1920, 120.0, 48000.0);
        const auto notes = notesOf (chords (5, ChordMarkovLibrary::dorian, MusicGenre::House, 4, "Mixed", random, true));
        std::map<int, int> perOnset;

        for (const auto& note : notes)
        {
            EXPECT_GE (note.velocity, 40);
            EXPECT_LE (note.velocity, 127);
            // A note must start before the clip ends, but its note-off may fall exactly on the
            // end.
            EXPECT_LT (note.onSample, 4 * bar);
            EXPECT_LE (note.offSample, 4 * bar);
            // Counts the notes sharing a sample position. If humanising moved the voices of a
            // triad separately, counts of 1 or 2 would appear; a multiple of 3 shows that they
            // moved together.
            ++perOnset[note.onSample];
        }

        // Every onset holds a whole triad.
        for (const auto& [onset, count] : perOnset)
            EXPECT_EQ (count % 3, 0) << "seed " << seed << " at " << onset;
    }
}

TEST (ChordFromScratch, SameKeyNotesNeverOverlapAcrossBars)
{
    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        juce::Random random (seed);
        std::map<int, int> lastOff;

        for (const auto& note : notesOf (chords (0, ChordMarkovLibrary::minor, MusicGenre::Techno, 8, "Sustained 2 bar", random)))
        {
            if (lastOff.count (note.pitch))
            {
                // Adding 1 lets notes touch without overlapping: a pitch that ends at 96000 may
                // start again at 96000, but not at 95999.
                EXPECT_LT (lastOff[note.pitch], note.onSample + 1) << "seed " << seed;
            }
            lastOff[note.pitch] = note.offSample;
        }
    }
}

TEST (ChordFromScratch, NothingToMakeLeavesTheGeneratorUntouched)
{
    // NaN needs its own case because a comparison such as bpm <= 0 is false for it, so a plain
    // range check would let it through.
    for (const auto& [bars, bpm, rate] : { std::tuple { 4, 0.0, 48000.0 }, std::tuple { 4, 120.0, 0.0 }, std::tuple { 0, 120.0, 48000.0 },
                                           std::tuple { 4, std::nan (""), 48000.0 } })
    {
        juce::Random random (9), reference (9);
        EXPECT_TRUE (chords (0, ChordMarkovLibrary::major, MusicGenre::House, bars, "Block Chords", random, false, "House", bpm, rate).isEmpty());
        // The next numbers match only if the generator returned before drawing anything, so a
        // request that makes nothing does not disturb later results from the same source.
        EXPECT_EQ (random.nextInt(), reference.nextInt());
    }
}

TEST (ChordFromScratch, OutOfRangeModeGenreAndKeyStillGiveChords)
{
    // The casts build enum values outside the listed ones, and the key is negative, to show that
    // such input still gives a full clip.
    juce::Random random (2);
    const auto buffer = ChordFromScratchGenerator::generate (-13, static_cast<ChordMarkovLibrary::ScaleMode> (40), static_cast<MusicGenre::Genre> (9),
                                                             static_cast<ChordMarkovLibrary::Mood> (77), 4, "Block Chords", "7th", 120.0, 44100.0, random, "", false);
    // Four bars, four chords in each and four notes in a seventh chord make 64 notes.
    EXPECT_EQ (notesOf (buffer).size(), 4u * 4u * 4u);
}

//==============================================================================
juce::MidiBuffer melody (int key, const char* mode, const char* lengths, const char* phrasing, int bars, juce::Random& random, double bpm = 120.0, double rate = 48000.0)
{
    return MelodyFromScratchGenerator::generate (key, mode, lengths, phrasing, bars, bpm, rate, random);
}

TEST (MelodyFromScratch, StaysInTheKeyAndRange)
{
    const MidiAlgorithms::ScaleInfo cMajor { 0, "Major", { 0, 2, 4, 5, 7, 9, 11 } };
    // The intervals count from the root, so with root 4 the 3 stands for pitch class 7, the G of E
    // Dorian.
    const MidiAlgorithms::ScaleInfo eDorian { 4, {}, { 0, 2, 3, 5, 7, 9, 10 } };

    for (juce::int64 seed = 1; seed <= 30; ++seed)
    {
        juce::Random random (seed);
        const auto notes = notesOf (melody (0, "major", "Medium", "None", 8, random));
        ASSERT_FALSE (notes.empty());
        // The opening note has a narrower window, 57 to 64, than the 48 to 84 allowed for the
        // whole melody.
        EXPECT_GE (notes.front().pitch, 57);
        EXPECT_LE (notes.front().pitch, 64);

        for (const auto& note : notes)
        {
            EXPECT_TRUE (cMajor.containsPitch (note.pitch)) << note.pitch;
            EXPECT_GE (note.pitch, 48);
            EXPECT_LE (note.pitch, 84);
            EXPECT_EQ (note.velocity, 100);
            EXPECT_LT (note.onSample, sampleOfTick (8 * 1920, 120.0, 48000.0));
        }

        juce::Random other (seed);
        for (const auto& note : notesOf (melody (4, "Dorian", "Short", "Natural", 4, other)))
            EXPECT_TRUE (eDorian.containsPitch (note.pitch)) << note.pitch;
    }
}

TEST (MelodyFromScratch, SnapsUpwardFirst)
{
    const MidiAlgorithms::ScaleInfo cMajor { 0, {}, { 0, 2, 4, 5, 7, 9, 11 } };
    // Pitch 61 lies one semitone from both 60 and 62, so 62 shows that the upper neighbour wins a
    // tie. The same holds for 66 and 70, while 64 is already in the scale and stays put.
    EXPECT_EQ (MelodyFromScratchGenerator::snapToScale (61, cMajor), 62);
    EXPECT_EQ (MelodyFromScratchGenerator::snapToScale (66, cMajor), 67);
    EXPECT_EQ (MelodyFromScratchGenerator::snapToScale (70, cMajor), 71);
    EXPECT_EQ (MelodyFromScratchGenerator::snapToScale (64, cMajor), 64);
    // With a default-constructed scale the pitch must come back unchanged.
    EXPECT_EQ (MelodyFromScratchGenerator::snapToScale (61, MidiAlgorithms::ScaleInfo {}), 61);
}

TEST (MelodyFromScratch, TightPhrasingShortensEveryFifthNoteAndRestsAfterIt)
{
    juce::Random random (14);
    // At 60 BPM and 480 Hz a tick is one sample.
    const auto notes = notesOf (melody (0, "minor", "Long", "Tight", 8, random, 60.0, 480.0));
    // Six notes are the fewest that let the loop reach a phrase end, because the gap after the
    // fifth note is measured to the sixth.
    ASSERT_GE (notes.size(), 6u);

    // The last note is left out, since its slot can only be measured from the onset that follows.
    for (size_t i = 0; i + 1 < notes.size(); ++i)
    {
        const auto slotAndRest = notes[i + 1].onSample - notes[i].onSample;
        const auto sounding = notes[i].offSample - notes[i].onSample;
        const auto endsPhrase = (i + 1) % 5 == 0;
        // After each fifth note a rest of 120 ticks is added to the gap, so it is taken off to
        // recover the slot itself.
        const auto slot = slotAndRest - (endsPhrase ? 120 : 0);

        EXPECT_TRUE (slot == 240 || slot == 360 || slot == 480 || slot == 960) << slot; // no 120 in the long profile
        // A note sounds for 88 percent of its slot, and for 70 percent of that at a phrase end. A
        // 480 slot gives 422 samples, or 295 for the fifth note. The shortest slot accepted above,
        // 240, still gives 147, so the floor of 60 does not decide the result here.
        EXPECT_EQ (sounding, std::max (60, (int) ((float) slot * (endsPhrase ? 0.88f * 0.7f : 0.88f)))) << i;
    }
}

TEST (MelodyFromScratch, SlotLengthsFollowTheProfile)
{
    int longish = 0, shortish = 0, longCount = 0, shortCount = 0;

    for (juce::int64 seed = 1; seed <= 60; ++seed)
    {
        juce::Random a (seed), b (seed);
        const auto longNotes = notesOf (melody (0, "major", "Long", "None", 16, a, 60.0, 480.0));
        const auto shortNotes = notesOf (melody (0, "major", "Short", "None", 16, b, 60.0, 480.0));

        // With phrasing "None" the gap between onsets is taken as the slot, and 480 samples at
        // this tempo and rate are a quarter note. The short profile is counted the other way, by
        // slots of an eighth or less.
        for (size_t i = 0; i + 1 < longNotes.size(); ++i, ++longCount)
            longish += longNotes[i + 1].onSample - longNotes[i].onSample >= 480 ? 1 : 0;
        for (size_t i = 0; i + 1 < shortNotes.size(); ++i, ++shortCount)
            shortish += shortNotes[i + 1].onSample - shortNotes[i].onSample <= 240 ? 1 : 0;
    }

    // The shares are pooled over 60 seeds because a single clip is too small a sample. The long
    // profile must land between 0.85 and 0.95, the short one between 0.70 and 0.80.
    EXPECT_NEAR ((double) longish / longCount, 0.9, 0.05);
    EXPECT_NEAR ((double) shortish / shortCount, 0.75, 0.05);
}

TEST (MelodyFromScratch, OneBarHoldsAtMostSevenNotesAndStartsNoneInItsLastSixteenth)
{
    for (juce::int64 seed = 1; seed <= 50; ++seed)
    {
        juce::Random random (seed);
        const auto notes = notesOf (melody (7, "mixolydian", "Short", "Loose", 1, random, 60.0, 480.0));
        EXPECT_LE (notes.size(), 7u);
        for (const auto& note : notes)
        {
            // The latest start allowed is 1800, where the last sixteenth begins, while a note may
            // sound up to the bar's end at 1920.
            EXPECT_LE (note.onSample, 1920 - 120);
            EXPECT_LE (note.offSample, 1920 + 0);
        }
    }
}

TEST (MelodyFromScratch, NothingToMakeLeavesTheGeneratorUntouchedOrGivesNothing)
{
    juce::Random random (6), reference (6);
    EXPECT_TRUE (melody (0, "major", "Medium", "None", 4, random, 0.0).isEmpty());
    EXPECT_EQ (random.nextInt(), reference.nextInt());

    // For zero bars only the empty result is checked, not whether random numbers were drawn.
    juce::Random zeroBars (6);
    EXPECT_TRUE (melody (0, "major", "Medium", "None", 0, zeroBars).isEmpty());
}

TEST (MelodyFromScratch, TheSameSeedGivesTheSameClip)
{
    juce::Random a (31), b (31);
    const auto first = notesOf (melody (3, "phrygian", "Mixed", "Natural", 8, a));
    const auto second = notesOf (melody (3, "phrygian", "Mixed", "Natural", 8, b));
    // Must hold before the loop, which indexes both lists by the length of the first.
    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].pitch, second[i].pitch);
        EXPECT_EQ (first[i].onSample, second[i].onSample);
    }
}
} // namespace

namespace
{
// The largest int times 1920 ticks does not fit in an int, so the bar count has to be limited
// before it enters int arithmetic.
TEST (FromScratch, AHugeBarCountIsCutToTheLongestClip)
{
    juce::Random random (1);
    const auto chordNotes = notesOf (ChordFromScratchGenerator::generate (0, ChordMarkovLibrary::major, MusicGenre::Techno, ChordMarkovLibrary::none,
                                                                          std::numeric_limits<int>::max(), "Sustained 1 bar", "triads", 60.0, 480.0,
                                                                          random, "Techno", false));
    // One triad per bar makes the note count exactly three times the bar limit.
    EXPECT_EQ (chordNotes.size(), (size_t) ChordFromScratchGenerator::maximumBars * 3);
    EXPECT_LT (chordNotes.back().onSample, ChordFromScratchGenerator::maximumBars * 1920);

    const auto melodyNotes = notesOf (MelodyFromScratchGenerator::generate (0, "major", "Short", "None", std::numeric_limits<int>::max(), 60.0, 480.0, random));
    // Uses the same ceiling of seven notes per bar as the one-bar test.
    EXPECT_LE (melodyNotes.size(), (size_t) MelodyFromScratchGenerator::maximumBars * 7);
    EXPECT_LT (melodyNotes.back().onSample, MelodyFromScratchGenerator::maximumBars * 1920);
}
} // namespace

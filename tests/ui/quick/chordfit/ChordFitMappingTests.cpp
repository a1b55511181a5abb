// The mapping of melody notes onto the chord under them, case by case.

#include "ChordFitTestSupport.h"
#include "ui/quick/ChordFitMapping.h"

#include <gtest/gtest.h>

using namespace orvantis::test::chordfit;
using ChordFit::MappingMode;

namespace
{
// Runs single notes and one small sequence through ChordFit::applyChordFit and compares what comes
// out. One table varies the chord, the pitch and the mode with the note at tick 0, so it tests the
// choice of pitch; the other keeps the pitch at 64 and varies the tick and the two resolutions, so
// it tests which chord is looked up. Separate tests cover the combo ids, notes that pass
// unchanged, the pairing of note-ons with note-offs, and the untouched input.
struct PitchCase
{
    const char* what;
    std::vector<int> chordNotes;
    int root;
    int pitch;
    MappingMode mode;
    int expected;
};

void PrintTo (const PitchCase& c, std::ostream* os)
{
    *os << c.what;
}

class ChordFitPitch : public ::testing::TestWithParam<PitchCase>
{
};

// One bar at 480 ticks, const because two tests share it.
const ChordFit::ChordData cMajorBar = reference ({ { 60, { 60, 64, 67 }, 0, 1920 } });
} // namespace

TEST_P (ChordFitPitch, MovesTheNoteOntoTheChord)
{
    const auto& c = GetParam();
    const auto data = reference ({ { c.root, c.chordNotes, 0, 1920 } });
    const auto mapped = ChordFit::applyChordFit (melodyNote (c.pitch, 0.0), 480, data, c.mode);
    ASSERT_EQ (noteOnPitches (mapped), std::vector<int> { c.expected }) << c.what;
}

// Nearest counts semitones around the octave: F is 1 from E and 2 from G, so 65 becomes 64. D lies
// 2 from both C and E, and the lower pitch class, C, wins; C lies 5 from both F and G, so F wins
// although it is above. For 127 the nearest C would be 132, out of MIDI range, so the result is
// 120. Root Only keeps the note's octave: 50 lies in 48 to 59, which puts G at 55. G sharp for 127
// would be 128 and is cut to 127.
INSTANTIATE_TEST_SUITE_P (
    Cases, ChordFitPitch,
    ::testing::Values (PitchCase { "a chord tone stays", { 60, 64, 67 }, 60, 64, MappingMode::nearestNote, 64 },
                       PitchCase { "F goes down to E", { 60, 64, 67 }, 60, 65, MappingMode::nearestNote, 64 },
                       PitchCase { "F# goes up to G", { 60, 64, 67 }, 60, 66, MappingMode::nearestNote, 67 },
                       PitchCase { "a tie keeps the lower class, C below", { 60, 64 }, 60, 62, MappingMode::nearestNote, 60 },
                       PitchCase { "a tie keeps the lower class, F above", { 65, 67 }, 65, 60, MappingMode::nearestNote, 65 },
                       PitchCase { "the chord's octave does not matter", { 36, 40, 43 }, 36, 89, MappingMode::nearestNote, 88 },
                       PitchCase { "past the top it walks down to a chord tone", { 48 }, 48, 127, MappingMode::nearestNote, 120 },
                       PitchCase { "below the bottom it walks up to a chord tone", { 55 }, 55, 1, MappingMode::nearestNote, 7 },
                       PitchCase { "root in the note's own octave, B4 over C", { 60, 64, 67 }, 60, 71, MappingMode::rootOnly, 60 },
                       PitchCase { "root in the note's own octave, low note", { 67, 71, 74 }, 67, 50, MappingMode::rootOnly, 55 },
                       PitchCase { "root past the top is limited", { 68, 72, 75 }, 68, 127, MappingMode::rootOnly, 127 }));

TEST (ChordFitMapping, EveryComboIdButRootOnlyMeansNearestNote)
{
    EXPECT_EQ (ChordFit::modeForComboId (2), MappingMode::rootOnly);
    // A JUCE combo box returns 0 when nothing is selected, so that id needs a defined mode too.
    for (const auto id : { 0, 1, 3 })
        EXPECT_EQ (ChordFit::modeForComboId (id), MappingMode::nearestNote) << id;
    EXPECT_STREQ (ChordFit::logName (MappingMode::rootOnly), "root");
    EXPECT_STREQ (ChordFit::logName (MappingMode::nearestNote), "nearest");
}

namespace
{
struct TimingCase
{
    const char* what;
    int melodyTicksPerQuarter;
    int referenceTicksPerQuarter;
    // Counted in the melody's own ticks; a double, because a time stamp can fall between ticks.
    double noteTick;
    int expected;
};

void PrintTo (const TimingCase& c, std::ostream* os)
{
    *os << c.what;
}

class ChordFitLookup : public ::testing::TestWithParam<TimingCase>
{
};
} // namespace

// Four one-bar chords (C, A, F, G roots only, so Root Only shows which chord was taken: E4 becomes
// C4, A4, F4 or G4).
TEST_P (ChordFitLookup, TakesTheChordThatSoundsAtTheNotesStart)
{
    const auto& c = GetParam();
    const auto bar = 4 * c.referenceTicksPerQuarter;
    const auto data =
        reference ({ { 60, { 60 }, 0, bar }, { 57, { 57 }, bar, bar }, { 65, { 65 }, 2 * bar, bar }, { 67, { 67 }, 3 * bar, bar } },
                   c.referenceTicksPerQuarter);
    const auto mapped = ChordFit::applyChordFit (melodyNote (64, c.noteTick), c.melodyTicksPerQuarter, data, MappingMode::rootOnly);
    ASSERT_EQ (noteOnPitches (mapped), std::vector<int> { c.expected }) << c.what;
}

// The lookup scales the tick to the reference's resolution and wraps it at the reference's length,
// here four bars. The bar 16 case is tick 28900; less three rounds of 7680 that leaves 5860,
// inside bar 4, so G. With 480 against 960, tick 1920 becomes 3840, where bar 2 starts, so A. Tick
// 1919.9 counts as 1919 and still belongs to bar 1.
INSTANTIATE_TEST_SUITE_P (Cases, ChordFitLookup,
                          ::testing::Values (TimingCase { "bar 1", 480, 480, 0.0, 60 }, TimingCase { "bar 2", 480, 480, 1920.0, 69 },
                                             TimingCase { "the chord's end is the next chord's", 480, 480, 3840.0, 65 },
                                             TimingCase { "a time stamp is truncated before the lookup", 480, 480, 1919.9, 60 },
                                             TimingCase { "bar 5 of a longer melody takes bar 1 again", 480, 480, 4 * 1920.0, 60 },
                                             TimingCase { "bar 16 takes bar 4", 480, 480, 15 * 1920.0 + 100.0, 67 },
                                             TimingCase { "a finer reference scales the melody tick", 480, 960, 1920.0, 69 },
                                             TimingCase { "a finer melody scales it down", 960, 480, 3840.0, 69 }));

TEST (ChordFitMapping, NotesNoChordCoversAndChordsWithoutNotesPassUnchanged)
{
    // A gap between two chords, a chord without notes, and no reference length at all.
    const auto gapped = reference ({ { 60, { 60, 64, 67 }, 0, 960 }, { 62, {}, 1920, 1920 } }, 480, 3840);
    // Tick 1000 lies between the first chord's end at 960 and the next start at 1920. C major
    // would turn F sharp into 67, so an unchanged 66 shows that no chord was applied.
    EXPECT_EQ (noteOnPitches (ChordFit::applyChordFit (melodyNote (66, 1000.0), 480, gapped, MappingMode::nearestNote)),
               std::vector<int> { 66 });
    EXPECT_EQ (noteOnPitches (ChordFit::applyChordFit (melodyNote (66, 2000.0), 480, gapped, MappingMode::nearestNote)),
               std::vector<int> { 66 });

    // The chord does lie under the note, but a total length of 0 leaves no span to wrap the tick
    // into.
    const auto noLength = reference ({ { 60, { 60, 64, 67 }, 0, 1920 } }, 480, 0);
    EXPECT_EQ (noteOnPitches (ChordFit::applyChordFit (melodyNote (66, 0.0), 480, noLength, MappingMode::nearestNote)),
               std::vector<int> { 66 });
    EXPECT_EQ (noteOnPitches (ChordFit::applyChordFit (melodyNote (66, 0.0), 480, ChordFit::ChordData {}, MappingMode::rootOnly)),
               std::vector<int> { 66 });
}

TEST (ChordFitMapping, NoteOffsFollowTheirNoteOnOrphansGoAndOtherEventsStay)
{
    juce::MidiMessageSequence melody;
    melody.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0.0);
    melody.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 90), 0.0);
    melody.addEvent (juce::MidiMessage::noteOn (1, 66, (juce::uint8) 0), 480.0); // a note-off written as a note-on
    melody.addEvent (juce::MidiMessage::noteOff (1, 70), 500.0);                 // no note-on before it
    melody.addEvent (juce::MidiMessage::noteOff (1, 65), 600.0);
    // addEvent inserts by time stamp, so this note-on ends up before the note-off at 480 that was
    // added earlier.
    melody.addEvent (juce::MidiMessage::noteOn (1, 66, (juce::uint8) 80), 240.0);
    melody.updateMatchedPairs();

    const auto mapped = ChordFit::applyChordFit (melody, 480, cMajorBar, MappingMode::nearestNote);

    // Six events go in and the orphan at 500 is dropped. Another count ends the test here, as the
    // lines below index the events.
    ASSERT_EQ (mapped.getNumEvents(), 5);
    EXPECT_TRUE (mapped.getEventPointer (0)->message.isController());
    struct Expected
    {
        double time;
        bool on;
        int pitch;
    };
    // The two notes overlap: 65 becomes 64 and sounds from 0 to 600, 66 becomes 67 and sounds from
    // 240 to 480. A note-off has to carry its note-on's new pitch, or the note would hang.
    const Expected expected[] = { { 0.0, true, 64 }, { 240.0, true, 67 }, { 480.0, false, 67 }, { 600.0, false, 64 } };
    for (int i = 0; i < 4; ++i)
    {
        const auto& m = mapped.getEventPointer (i + 1)->message;
        EXPECT_DOUBLE_EQ (m.getTimeStamp(), expected[i].time) << i;
        EXPECT_EQ (m.isNoteOn(), expected[i].on) << i;
        EXPECT_EQ (m.getNoteNumber(), expected[i].pitch) << i;
    }

    // The result comes back linked: every note-on knows its note-off.
    EXPECT_EQ (mapped.getIndexOfMatchingKeyUp (1), 4);
    EXPECT_EQ (mapped.getIndexOfMatchingKeyUp (2), 3);
}

TEST (ChordFitMapping, TheInputIsLeftAsItWasAndAResolutionOfZeroMapsNothing)
{
    const auto melody = melodyNote (65, 0.0);
    const auto before = noteOnPitches (melody);
    EXPECT_EQ (noteOnPitches (ChordFit::applyChordFit (melody, 480, cMajorBar, MappingMode::nearestNote)), std::vector<int> { 64 });
    EXPECT_EQ (noteOnPitches (melody), before);

    // 65 would become 64 if it were mapped, so 65 shows that a resolution of 0 or below skips the
    // mapping.
    for (const auto ticksPerQuarter : { 0, -24 })
        EXPECT_EQ (noteOnPitches (ChordFit::applyChordFit (melody, ticksPerQuarter, cMajorBar, MappingMode::nearestNote)),
                   std::vector<int> { 65 });
}

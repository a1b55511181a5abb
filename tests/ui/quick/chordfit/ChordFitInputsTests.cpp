// The chord reference and the melody as the tab reads them from files and from the recording.

#include "ChordFitTestSupport.h"
#include "helpers/TestHome.h"
#include "ui/quick/ChordFitInputs.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using namespace orvantis::test::chordfit;

namespace
{
// Checks how chord files, melody files and recorded takes become tick data, and how a chord
// reference's length is then adjusted. The table cases feed hand-built references to
// completeLastBar. The file tests write MIDI files into the test home and read them back through
// the chord reader and the melody reader, which accept different things. The last test converts a
// take to ticks, then turns the same take into an in-memory MIDI file whose chords are read and
// stretched.
struct BarCase
{
    int ticksPerQuarter;
    int lengthTicks;
    int expectedLength;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BarCase's namespace;
// without it a failing case prints as raw bytes.
void PrintTo (const BarCase& c, std::ostream* os)
{
    *os << c.lengthTicks << " ticks at " << c.ticksPerQuarter;
}

class ChordFitLastBar : public ::testing::TestWithParam<BarCase>
{
};
} // namespace

TEST_P (ChordFitLastBar, AReferenceAtMostABeatShortOfABarLineEndsThere)
{
    const auto& c = GetParam();
    // The second chord ends at three quarters of the length, so a correct stretch must reach the
    // bar line itself. For 7500 ticks it covers 3750 to 5625 and has to end at 7680; adding the
    // missing 180 would stop at 5805.
    auto data = reference ({ { 60, { 60, 64, 67 }, 0, c.lengthTicks / 2 }, { 65, { 65, 69, 72 }, c.lengthTicks / 2, c.lengthTicks / 4 } },
                           c.ticksPerQuarter, c.lengthTicks);
    // Taken before the call, because completeLastBar changes the reference in place.
    const auto lastEnd = data.chords.back().startTick + data.chords.back().lengthTicks;

    ChordFitInputs::completeLastBar (data);

    EXPECT_EQ (data.totalLengthTicks, c.expectedLength);
    const auto stretched = c.expectedLength != c.lengthTicks;
    EXPECT_EQ (data.chords.back().startTick + data.chords.back().lengthTicks, stretched ? c.expectedLength : lastEnd);
    EXPECT_EQ (data.chords.front().lengthTicks, c.lengthTicks / 2) << "only the last chord is stretched";
}

// The limit is one quarter note, inclusive, and scales with the resolution. At 96 ticks a bar is
// 384: 700 is 68 short of 768 and is completed, while 600 is 168 short and stays. A length of 0 is
// not raised to a full bar.
INSTANTIATE_TEST_SUITE_P (Cases, ChordFitLastBar,
                          ::testing::Values (BarCase { 480, 7500, 7680 }, // 180 short: to the bar line
                                             BarCase { 480, 7200, 7680 }, // exactly a beat short
                                             BarCase { 480, 7000, 7000 }, // 680 short: left as it is
                                             BarCase { 480, 7680, 7680 }, // on the bar line already
                                             BarCase { 960, 15000, 15360 }, BarCase { 96, 700, 768 }, BarCase { 96, 600, 600 },
                                             BarCase { 480, 0, 0 }));

TEST (ChordFitInputs, AChordFileBecomesItsChordsAtItsOwnResolution)
{
    for (const auto ticksPerQuarter : { 480, 960, 96 })
    {
        const auto reference = ChordFitInputs::readChordFile (writeChordFile ("chords.mid", ticksPerQuarter));
        ASSERT_TRUE (reference.ok) << ticksPerQuarter;

        const auto& data = reference.data;
        EXPECT_EQ (data.ticksPerQuarter, ticksPerQuarter);
        EXPECT_EQ (data.ticksPerBar, 4 * ticksPerQuarter);
        // Four bars of four quarters: 7680 ticks at 480, 1536 at 96.
        EXPECT_EQ (data.totalLengthTicks, 16 * ticksPerQuarter);
        ASSERT_EQ (data.chords.size(), 4u);
        EXPECT_EQ (reference.chordNames, "CMajor AMinor FMajor GMajor");

        // The root is the lowest note of its class among the chord's notes.
        const int roots[] = { 48, 45, 41, 43 };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (data.chords[(size_t) i].rootPitch, roots[i]);
            EXPECT_EQ (data.chords[(size_t) i].startTick, i * 4 * ticksPerQuarter);
            EXPECT_EQ (data.chords[(size_t) i].lengthTicks, 4 * ticksPerQuarter);
        }

        EXPECT_EQ (reference.ticksPerQuarter, ticksPerQuarter);
        EXPECT_EQ (countNoteOns (reference.sequence), 16);
        EXPECT_EQ (ChordFitInputs::barsText (data.totalLengthTicks, data.ticksPerQuarter), "4.0");
    }
}

TEST (ChordFitInputs, ChordsOnTheDrumChannelAreNoChordReference)
{
    auto notes = fourBarChordProgression();
    // The notes are the progression that reads as four chords elsewhere, so the channel alone
    // causes the refusal.
    for (auto& note : notes)
        note.channel = 10;
    const auto file = home().getChildFile ("drums.mid");
    ASSERT_TRUE (writeMidiFile (file, notes));
    EXPECT_FALSE (ChordFitInputs::readChordFile (file).ok);

    // The melody takes them: its drum notes are mapped like the others.
    const auto melody = ChordFitInputs::readMelodyFile (file);
    ASSERT_TRUE (melody.ok);
    EXPECT_EQ (countNoteOns (melody.sequence), 16);
}

TEST (ChordFitInputs, UnusableFilesAreRefusedAndNoResolutionBelowOneComesOut)
{
    for (const auto& file : badMidiFiles())
    {
        const auto chords = ChordFitInputs::readChordFile (file);
        EXPECT_FALSE (chords.ok) << file.getFileName();
        // A refused file still reports a positive resolution, in the chord data as well as in the
        // result around it.
        EXPECT_GT (chords.data.ticksPerQuarter, 0) << file.getFileName();
        EXPECT_GT (chords.ticksPerQuarter, 0) << file.getFileName();

        const auto melody = ChordFitInputs::readMelodyFile (file);
        EXPECT_GT (melody.ticksPerQuarter, 0) << file.getFileName();
        // A readable file without notes is a melody without events; the others are refused.
        EXPECT_EQ (melody.ok, file.getFileName() == "no-notes.mid") << file.getFileName();
        EXPECT_EQ (melody.sequence.getNumEvents(), 0) << file.getFileName();
    }

    EXPECT_FALSE (ChordFitInputs::readChordFile (home().getChildFile ("missing.mid")).ok);
    EXPECT_FALSE (ChordFitInputs::readChordFile (home()).ok);
    EXPECT_FALSE (ChordFitInputs::readMelodyFile (home()).ok);
}

TEST (ChordFitInputs, TheRecordingBecomesTicksAt480AndAChordFileWithItsLength)
{
    // Two seconds at 120 BPM and 48 kHz: one bar, 1920 ticks.
    const auto take = makeBuffer (fourBarChordProgression(), 120.0, 48000.0);
    const auto sequence = ChordFitInputs::ticksFromSamples (take, 48000.0, 120.0);
    ASSERT_EQ (sequence.getNumEvents(), take.getNumEvents());
    // The sixteen beats last 8 seconds, 384000 samples; at 960 ticks a second the last event lands
    // on 7680.
    EXPECT_DOUBLE_EQ (sequence.getEventTime (sequence.getNumEvents() - 1), 16 * 480.0);
    EXPECT_EQ (sequence.getIndexOfMatchingKeyUp (0), sequence.getIndexOf (sequence.getEventPointer (0)->noteOffObject));

    // A tempo or rate of 0 reads as 120 BPM and 44.1 kHz.
    EXPECT_DOUBLE_EQ (ChordFitInputs::ticksFromSamples (noteAt (60, 44100), 0.0, 0.0).getEventTime (0), 960.0);

    // The requested 9000 ticks lie beyond the last event at 7680, so the track's end shows that
    // the length is carried into the file.
    const auto file = ChordFitInputs::recordingAsFile (take, 48000.0, 120.0, 9000.0);
    EXPECT_EQ (file.getTimeFormat(), 480);
    ASSERT_EQ (file.getNumTracks(), 1);
    EXPECT_DOUBLE_EQ (file.getTrack (0)->getEndTime(), 9000.0);

    auto chords = ChordFitInputs::chordsOf (file);
    ASSERT_TRUE (chords.ok);
    // Five bars, 9600 ticks: the last chord's end has to move along with the total, or the added
    // bars would have no chord.
    ChordFitInputs::stretchTo (chords.data, 1920.0 * 5);
    EXPECT_EQ (chords.data.totalLengthTicks, 9600);
    EXPECT_EQ (chords.data.chords.back().startTick + chords.data.chords.back().lengthTicks, 9600);

    ChordFitInputs::stretchTo (chords.data, 0.0);
    EXPECT_EQ (chords.data.totalLengthTicks, 9600) << "a length of 0 changes nothing";
}

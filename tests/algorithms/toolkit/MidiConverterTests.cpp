/*
 * Tests the conversion between JUCE MIDI sequences and MidiPattern in both directions, and then
 * both together through real files. The small helpers build time-stamped messages and sequences
 * for fromJuce and flatten the result of toJuce into a list that can be indexed. JUCE counts
 * channels from 1 and the pattern from 0, so the expected channels differ by one between the two
 * sides. The fromJuce tests centre on how a note finds its end, and the toJuce tests on what is
 * skipped, clamped or masked when written.
 */
#include "algorithms/toolkit/MidiConverter.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using MidiAlgorithms::MidiConverter;
using MidiAlgorithms::MidiPattern;
using MidiAlgorithms::NoteEvent;

namespace
{
juce::MidiMessage at (juce::MidiMessage message, double tick)
{
    message.setTimeStamp (tick);
    return message;
}

// addEvent inserts by time stamp and puts equal times in the order given, so a test may list its
// messages in any order but has to mind the order within one tick. updateMatchedPairs is not
// called, so no note-on in the sequence is linked to its note-off.
juce::MidiMessageSequence sequenceOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiMessageSequence sequence;
    for (const auto& m : messages)
        sequence.addEvent (m);
    return sequence;
}

// The cast picks the noteOn overload that takes a byte from 0 to 127. A plain int would convert
// equally well to the float overload, and the call would be ambiguous.
juce::MidiMessage on (int channel1, int pitch, double tick, int velocity = 100)
{
    return at (juce::MidiMessage::noteOn (channel1, pitch, (juce::uint8) velocity), tick);
}

juce::MidiMessage off (int channel1, int pitch, double tick)
{
    return at (juce::MidiMessage::noteOff (channel1, pitch), tick);
}

// Copies the messages out of their holders, because the callers pass temporary sequences whose
// holders are gone once the full expression ends.
std::vector<juce::MidiMessage> messagesOf (const juce::MidiMessageSequence& sequence)
{
    std::vector<juce::MidiMessage> messages;
    for (const auto* holder : sequence)
        messages.push_back (holder->message);
    return messages;
}
} // namespace

TEST (MidiConverterFromJuce, PairsANoteWithItsNoteOff)
{
    const auto pattern = MidiConverter::fromJuce (sequenceOf ({ on (1, 60, 0), off (1, 60, 480) }), 480);

    ASSERT_EQ (pattern.notes.size(), 1u);
    EXPECT_EQ (pattern.notes[0].pitch, 60);
    EXPECT_EQ (pattern.notes[0].startTick, 0);
    EXPECT_EQ (pattern.notes[0].durationTicks, 480);
    EXPECT_EQ (pattern.notes[0].velocity, 100);
    EXPECT_EQ (pattern.notes[0].channel, 0);
    EXPECT_EQ (pattern.lengthTicks, 480);
    EXPECT_EQ (pattern.ticksPerQuarter, 480);
    EXPECT_FALSE (pattern.hasDrums);
}

// A phrase containing a note of pitch 72 that no note-off ends, with the start and duration it
// should come out with.
struct OpenNoteCase
{
    const char* name;
    juce::MidiMessageSequence sequence;
    int ticksPerQuarter;
    int expectedStart;
    int expectedDuration;
};

/** Names the case in test output instead of dumping its bytes. */
void PrintTo (const OpenNoteCase& c, std::ostream* os) { *os << c.name; }

class MidiConverterOpenNotes : public ::testing::TestWithParam<OpenNoteCase> {};

TEST_P (MidiConverterOpenNotes, LastAQuarterCutAtTheFirstBarLineAfterThePhrase)
{
    const auto& c = GetParam();
    const auto pattern = MidiConverter::fromJuce (c.sequence, c.ticksPerQuarter);

    // Looked up by start and pitch rather than by index, because the open note's position among
    // the sorted notes differs from case to case.
    const auto found = std::find_if (pattern.notes.begin(), pattern.notes.end(), [&] (const NoteEvent& n) { return n.startTick == c.expectedStart && n.pitch == 72; });
    ASSERT_NE (found, pattern.notes.end());
    EXPECT_EQ (found->durationTicks, c.expectedDuration);
}

// An open note lasts one quarter unless the first bar line at or after the end of the phrase comes
// sooner. In cutAtBar the phrase ends exactly on the line at 3840, which counts as that line, so
// 3840 - 3600 = 240 ticks remain of the 480. In threeFour 2880 - 2700 leaves 180, and in
// changeOffTheGrid 1000 + 1440 = 2440 leaves 140. Without a time signature, bars are 4/4.
INSTANTIATE_TEST_SUITE_P (
    Cases, MidiConverterOpenNotes,
    ::testing::Values (
        // Last note event at 1000: a whole quarter fits before the bar line at 1920.
        OpenNoteCase { "quarter", sequenceOf ({ on (1, 72, 0), on (1, 60, 500), off (1, 60, 1000) }), 480, 0, 480 },
        // Phrase of 3840 ticks in 4/4: cut at the bar line 3840.
        OpenNoteCase { "cutAtBar", sequenceOf ({ on (1, 60, 0), on (1, 72, 3600), off (1, 60, 3840) }), 480, 3600, 240 },
        // 3/4: bars of 1440; phrase ends at 2800, bar line at 2880.
        OpenNoteCase { "threeFour", sequenceOf ({ at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0), on (1, 60, 0), on (1, 72, 2700), off (1, 60, 2800) }), 480, 2700, 180 },
        // A time signature is a bar line of its own: 4/4 from 0, 3/4 from 1000, so lines at 1000, 2440.
        OpenNoteCase { "changeOffTheGrid", sequenceOf ({ at (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0), at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 1000),
                                                         on (1, 60, 0), on (1, 72, 2300), off (1, 60, 2350) }), 480, 2300, 140 },
        // A note-off at the same tick is passed over; with no later one the note is open.
        OpenNoteCase { "sameTickOff", sequenceOf ({ on (1, 72, 0), off (1, 72, 0), on (1, 60, 0), off (1, 60, 100) }), 480, 0, 480 },
        // ticksPerQuarter below 1: one tick.
        OpenNoteCase { "noResolution", sequenceOf ({ on (1, 72, 5) }), 0, 5, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

// How long it takes is measured by the toolkit benchmarks (openNoteInAHugePhrase).
TEST (MidiConverterFromJuce, OpenNoteInAHugePhraseIsFoundWithoutWalkingEveryBar)
{
    // One tick per quarter and a phrase of two billion ticks: hundreds of millions of bars.
    const auto sequence = sequenceOf ({ on (1, 72, 0), on (1, 60, 10), off (1, 60, 2000000000.0) });
    // The end tick of 2000000000 still fits a 32-bit int, whose largest value is 2147483647. The
    // open note gets its quarter, which is one tick here.
    const auto pattern = MidiConverter::fromJuce (sequence, 1);

    ASSERT_EQ (pattern.notes.size(), 2u);
    EXPECT_EQ (pattern.notes[0].durationTicks, 1);
}

// The second note-on does not cut the first note short. Both look ahead to the same note-off at
// 480, which gives durations of 480 - 0 and 480 - 240.
TEST (MidiConverterFromJuce, OneNoteOffMayEndSeveralNotesOfTheSameKey)
{
    const auto pattern = MidiConverter::fromJuce (sequenceOf ({ on (1, 60, 0), on (1, 60, 240), off (1, 60, 480) }), 480);

    ASSERT_EQ (pattern.notes.size(), 2u);
    EXPECT_EQ (pattern.notes[0].startTick, 0);
    EXPECT_EQ (pattern.notes[0].durationTicks, 480);
    EXPECT_EQ (pattern.notes[1].startTick, 240);
    EXPECT_EQ (pattern.notes[1].durationTicks, 240);
}

TEST (MidiConverterFromJuce, SameTickNoteOffIsPassedOverForALaterOne)
{
    const auto pattern = MidiConverter::fromJuce (sequenceOf ({ on (1, 60, 0), off (1, 60, 0), off (1, 60, 720) }), 480);

    ASSERT_EQ (pattern.notes.size(), 1u);
    EXPECT_EQ (pattern.notes[0].durationTicks, 720);
}

// MIDI treats a note-on of velocity 0 as a note-off. The message is built from raw bytes, 0x90
// being a note-on on the first channel, and it must close the open note without adding a second
// one.
TEST (MidiConverterFromJuce, VelocityZeroNoteOnEndsANoteAndIsNoNote)
{
    const auto pattern = MidiConverter::fromJuce (sequenceOf ({ on (1, 60, 0), at (juce::MidiMessage (0x90, 60, 0), 360) }), 480);

    ASSERT_EQ (pattern.notes.size(), 1u);
    EXPECT_EQ (pattern.notes[0].durationTicks, 360);
    EXPECT_EQ (pattern.lengthTicks, 360);
}

// Channel 10 in JUCE's counting is index 9 in the pattern. A controller on that channel is kept as
// a control change but does not set hasDrums; a note there does.
TEST (MidiConverterFromJuce, OnlyNotesOnTheDrumChannelMarkDrums)
{
    const auto controllerOnly = MidiConverter::fromJuce (sequenceOf ({ at (juce::MidiMessage::controllerEvent (10, 7, 100), 0), on (1, 60, 0), off (1, 60, 10) }), 480);
    EXPECT_FALSE (controllerOnly.hasDrums);
    ASSERT_EQ (controllerOnly.controlChanges.size(), 1u);
    EXPECT_EQ (controllerOnly.controlChanges[0].channel, 9);
    EXPECT_EQ (controllerOnly.controlChanges[0].controller, 7);
    EXPECT_EQ (controllerOnly.controlChanges[0].value, 100);

    const auto drums = MidiConverter::fromJuce (sequenceOf ({ on (10, 36, 0), off (10, 36, 10) }), 480);
    EXPECT_TRUE (drums.hasDrums);
    EXPECT_EQ (drums.notes[0].channel, 9);
}

// Tempo is stored as microseconds per quarter, so 400000 becomes 60000000 / 400000 = 150 BPM. A
// value of 0 cannot be divided by and reads as 120. The pitch wheel and program change at tick 10
// leave no trace, not even in lengthTicks, which stays 0.
TEST (MidiConverterFromJuce, ReadsTempoAndTimeSignaturesAndDropsPitchBends)
{
    const auto pattern = MidiConverter::fromJuce (sequenceOf ({ at (juce::MidiMessage::tempoMetaEvent (400000), 0),
                                                                 at (juce::MidiMessage::tempoMetaEvent (0), 960),
                                                                 at (juce::MidiMessage::timeSignatureMetaEvent (6, 8), 0),
                                                                 at (juce::MidiMessage::pitchWheel (1, 10000), 10),
                                                                 at (juce::MidiMessage::programChange (1, 5), 10) }),
                                                  480);
    ASSERT_EQ (pattern.tempoEvents.size(), 2u);
    EXPECT_DOUBLE_EQ (pattern.tempoEvents[0].bpm, 150.0);
    EXPECT_EQ (pattern.tempoEvents[1].tick, 960);
    EXPECT_DOUBLE_EQ (pattern.tempoEvents[1].bpm, 120.0);
    ASSERT_EQ (pattern.timeSignatures.size(), 1u);
    EXPECT_EQ (pattern.timeSignatures[0].numerator, 6);
    EXPECT_EQ (pattern.timeSignatures[0].denominator, 8);
    EXPECT_TRUE (pattern.pitchBends.empty());
    EXPECT_TRUE (pattern.notes.empty());
    EXPECT_EQ (pattern.lengthTicks, 0);
}

TEST (MidiConverterFromJuce, SkipsTruncatedMetaEventsInsteadOfReadingPastThem)
{
    // A tempo event needs three data bytes, and this one declares and holds a single one.
    const juce::uint8 shortTempo[] = { 0xff, 0x51, 0x01, 0x07 };
    // The denominator is stored as a power of two. The exponent here is 0x28 = 40, and 2 to the
    // 40th does not fit an int, so the event is dropped although its length is right.
    const juce::uint8 hugeDenominator[] = { 0xff, 0x58, 0x04, 0x04, 0x28, 0x18, 0x08 };
    const auto pattern = MidiConverter::fromJuce (sequenceOf ({ juce::MidiMessage (shortTempo, 4, 0.0),
                                                                 juce::MidiMessage (hugeDenominator, 7, 0.0),
                                                                 on (1, 60, 0), off (1, 60, 480) }),
                                                  480);
    EXPECT_TRUE (pattern.tempoEvents.empty());
    EXPECT_TRUE (pattern.timeSignatures.empty());
    ASSERT_EQ (pattern.notes.size(), 1u);
}

// Even with no events the resolution passed in is carried over, so ticks added to the pattern
// later keep their meaning.
TEST (MidiConverterFromJuce, EmptySequenceGivesAnEmptyPattern)
{
    const auto pattern = MidiConverter::fromJuce ({}, 480);
    EXPECT_TRUE (pattern.notes.empty());
    EXPECT_EQ (pattern.lengthTicks, 0);
    EXPECT_EQ (pattern.ticksPerQuarter, 480);
}

// The note listed first starts last. Its channel, 2 in JUCE's counting and 1 in the pattern, shows
// that the whole note moved and not just its start tick.
TEST (MidiConverterFromJuce, NotesComeOutSortedByStart)
{
    const auto pattern = MidiConverter::fromJuce (sequenceOf ({ on (2, 64, 480), off (2, 64, 600), on (1, 60, 0), off (1, 60, 100), on (1, 62, 240), off (1, 62, 300) }), 480);
    ASSERT_EQ (pattern.notes.size(), 3u);
    EXPECT_EQ (pattern.notes[0].startTick, 0);
    EXPECT_EQ (pattern.notes[1].startTick, 240);
    EXPECT_EQ (pattern.notes[2].startTick, 480);
    EXPECT_EQ (pattern.notes[2].channel, 1);
}

TEST (MidiPatternSort, SortsNotesByStart)
{
    MidiPattern pattern;
    // The fields are pitch, start tick, duration, velocity and channel.
    pattern.notes = { { 60, 480, 1, 1, 0 }, { 61, 0, 1, 1, 0 }, { 62, 240, 1, 1, 0 } };
    pattern.sortEvents();
    EXPECT_EQ (pattern.notes[0].startTick, 0);
    EXPECT_EQ (pattern.notes[1].startTick, 240);
    EXPECT_EQ (pattern.notes[2].startTick, 480);
}

// The end-of-track event is written even when there is nothing to end, and with a length of 0 it
// lies at tick 0.
TEST (MidiConverterToJuce, EmptyPatternIsOnlyTheEndOfTrack)
{
    const auto messages = messagesOf (MidiConverter::toJuce ({}));
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].isEndOfTrackMetaEvent());
    EXPECT_EQ (messages[0].getTimeStamp(), 0.0);
}

// Pitches outside 0 to 127 and notes without length are left out entirely, while channel and
// velocity are forced into range. The end of track at 120 comes from the last kept note, 20 + 100.
TEST (MidiConverterToJuce, SkipsUnwritableNotesAndClampsTheRest)
{
    MidiPattern pattern;
    pattern.notes = {
        { 128, 0, 100, 100, 0 }, { -1, 0, 100, 100, 0 }, { 60, 0, 0, 100, 0 }, // skipped
        { 61, 0, 100, 200, 16 },  // channel 15, velocity 127
        { 62, 10, 100, 90, -1 },  // channel 0
        { 63, 20, 100, 0, 0 },    // velocity 0 would read back as a note-off: written as 1
    };
    const auto messages = messagesOf (MidiConverter::toJuce (pattern));

    std::vector<juce::MidiMessage> noteOns;
    for (const auto& m : messages)
        if (m.isNoteOn())
            noteOns.push_back (m);

    ASSERT_EQ (noteOns.size(), 3u);
    EXPECT_EQ (noteOns[0].getNoteNumber(), 61);
    EXPECT_EQ (noteOns[0].getChannel(), 16);
    EXPECT_EQ (noteOns[0].getVelocity(), 127);
    EXPECT_EQ (noteOns[1].getChannel(), 1);
    EXPECT_EQ (noteOns[1].getVelocity(), 90);
    EXPECT_EQ (noteOns[2].getVelocity(), 1);
    EXPECT_TRUE (messages.back().isEndOfTrackMetaEvent());
    EXPECT_EQ (messages.back().getTimeStamp(), 120.0);
}

// The length of 1920 stays set throughout. A note from 1900 lasting 100 ticks pushes the end to
// 2000, and a controller at 2500 pushes it to 2500, so events other than notes count as well.
TEST (MidiConverterToJuce, EndOfTrackLiesAtTheLaterOfLengthAndLastEvent)
{
    MidiPattern pattern;
    pattern.lengthTicks = 1920;
    EXPECT_EQ (messagesOf (MidiConverter::toJuce (pattern)).back().getTimeStamp(), 1920.0);

    pattern.notes = { { 60, 1900, 100, 100, 0 } };
    EXPECT_EQ (messagesOf (MidiConverter::toJuce (pattern)).back().getTimeStamp(), 2000.0);

    pattern.notes.clear();
    pattern.controlChanges = { { 2500, 0, 64, 127 } };
    EXPECT_EQ (messagesOf (MidiConverter::toJuce (pattern)).back().getTimeStamp(), 2500.0);
}

// The events come out merged by time: two at 0, then 10, 20, 480 and 960, and the end of track as
// the seventh. Channels 3 and 1 appear directly in the low half of the status bytes 0xb3 and 0xe1.
TEST (MidiConverterToJuce, WritesMetaAndControllerEventsByteForByte)
{
    MidiPattern pattern;
    pattern.tempoEvents = { { 0, 120.0 }, { 480, 0.0 } };
    pattern.timeSignatures = { { 0, 6, 8 }, { 960, 5, 1 } };
    pattern.controlChanges = { { 10, 3, 200, 129 } };
    pattern.pitchBends = { { 20, 1, 10000 } };
    const auto messages = messagesOf (MidiConverter::toJuce (pattern));

    // Widens the bytes to int so that a failed comparison prints numbers rather than characters.
    const auto raw = [] (const juce::MidiMessage& m) { return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize()); };
    ASSERT_EQ (messages.size(), 7u);
    // Equal times keep the order of insertion: tempo before time signature.
    EXPECT_EQ (raw (messages[0]), (std::vector<int> { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 }));
    // The denominator goes out as its exponent: 8 is written as 3, and the 1 of the later 5/1 as
    // 0.
    EXPECT_EQ (raw (messages[1]), (std::vector<int> { 0xff, 0x58, 0x04, 6, 3, 0x01, 0x60 }));
    // Controller data is masked to seven bits, not clamped like a velocity: 200 becomes 72 and 129
    // becomes 1.
    EXPECT_EQ (raw (messages[2]), (std::vector<int> { 0xb3, 200 & 0x7f, 129 & 0x7f }));
    // A pitch bend is split into seven low and seven high bits, low first: 10000 = 78 * 128 + 16
    // is sent as 16, then 78.
    EXPECT_EQ (raw (messages[3]), (std::vector<int> { 0xe1, 10000 & 0x7f, (10000 >> 7) & 0x7f }));
    // A tempo of 0 BPM has no microsecond value: it is written as 120 BPM.
    EXPECT_EQ (raw (messages[4]), (std::vector<int> { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 }));
    EXPECT_EQ (raw (messages[5]), (std::vector<int> { 0xff, 0x58, 0x04, 5, 0, 0x01, 0x60 }));
    EXPECT_TRUE (messages[6].isEndOfTrackMetaEvent());
}

// Runs file, pattern, sequence, file and pattern again, then compares the two patterns track by
// track. The added notes sit at the edges of what can be stored: the drum channel, the last
// channel and velocity 1.
TEST (MidiConverterRoundTrip, AMidiFileSurvivesFromJuceAndToJuceWithoutLosingANote)
{
    using namespace orvantis::test;
    auto notes = fourBarChordProgression();
    notes.push_back ({ 38, 0.5, 0.25, 110, 10 });   // a drum hit
    notes.push_back ({ 72, 15.75, 0.25, 1, 16 });   // quietest velocity, last channel
    const auto original = home().getChildFile ("original.mid");
    ASSERT_TRUE (writeMidiFile (original, notes, 96.0, 480));

    const auto source = readMidiFile (original);
    juce::MidiFile copy;
    copy.setTicksPerQuarterNote (source.getTimeFormat());
    // Keeps the patterns of the first reading, one per track in track order, so that the second
    // reading can be compared by the same index.
    std::vector<MidiPattern> patterns;

    for (int t = 0; t < source.getNumTracks(); ++t)
    {
        patterns.push_back (MidiConverter::fromJuce (*source.getTrack (t), source.getTimeFormat()));
        copy.addTrack (MidiConverter::toJuce (patterns.back()));
    }

    const auto written = home().getChildFile ("copy.mid");
    {
        // The stream lives in its own block because its destructor flushes the buffer and closes
        // the file. Reading the copy before that could find it incomplete.
        juce::FileOutputStream out (written);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (copy.writeTo (out));
    }

    const auto reread = readMidiFile (written);
    ASSERT_EQ (reread.getNumTracks(), source.getNumTracks());

    size_t totalNotes = 0;
    for (int t = 0; t < reread.getNumTracks(); ++t)
    {
        const auto again = MidiConverter::fromJuce (*reread.getTrack (t), reread.getTimeFormat());
        const auto& first = patterns[(size_t) t];
        // Must stop the test on a difference, as the loop below indexes both lists by the size of
        // the first.
        ASSERT_EQ (again.notes.size(), first.notes.size());
        totalNotes += again.notes.size();

        // Notes that start on the same tick, as in a chord, may come back in another order.
        // Sorting both sides by start, pitch and channel makes them comparable one by one.
        auto sortedKey = [] (std::vector<NoteEvent> v)
        {
            std::sort (v.begin(), v.end(), [] (const NoteEvent& a, const NoteEvent& b)
                       { return std::tie (a.startTick, a.pitch, a.channel) < std::tie (b.startTick, b.pitch, b.channel); });
            return v;
        };
        const auto a = sortedKey (first.notes), b = sortedKey (again.notes);
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].pitch, b[i].pitch);
            EXPECT_EQ (a[i].startTick, b[i].startTick);
            EXPECT_EQ (a[i].durationTicks, b[i].durationTicks);
            EXPECT_EQ (a[i].velocity, b[i].velocity);
            EXPECT_EQ (a[i].channel, b[i].channel);
        }
        EXPECT_EQ (again.tempoEvents.size(), first.tempoEvents.size());
        EXPECT_EQ (again.timeSignatures.size(), first.timeSignatures.size());
        EXPECT_EQ (again.hasDrums, first.hasDrums);
    }

    // Comparing the patterns only shows that the second pass lost nothing. This total against the
    // notes first written also catches a note lost in the first reading.
    EXPECT_EQ (totalNotes, notes.size());
    EXPECT_NEAR (patterns[0].tempoEvents.at (0).bpm, 96.0, 1e-3);
}

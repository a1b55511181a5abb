/*
 * Checks the conversion between MIDI buffers and the JSON note lists exchanged with a language
 * model, in both directions, and the text that describes a buffer for the log. Small helpers build
 * buffers from tuples and flatten results into plain events, so the tests compare sample positions
 * and note values directly. A list element is pitch, start, duration and velocity, with times in
 * ticks. Most numbers rest on 44100 Hz and 120 BPM, where 480 ticks are half a second or 22050
 * samples.
 */
#include "ai/MidiProcessor.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// A flat copy of one buffer entry, so that results can be indexed and outlive the buffer they came
// from.
struct Event
{
    int sample;
    bool on;
    int pitch;
    int velocity;
    int channel;
};

// Follows the buffer's own order, which is by sample position. A note-on with velocity 0 counts as
// an off, because isNoteOn() refuses it by default. The note fields make sense for note messages
// only, so buffers with controllers are not read this way.
std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto meta : buffer)
    {
        const auto m = meta.getMessage();
        events.push_back ({ meta.samplePosition, m.isNoteOn(), m.getNoteNumber(), m.getVelocity(), m.getChannel() });
    }
    return events;
}

juce::MidiBuffer bufferOf (std::initializer_list<std::tuple<int, int, int, int>> events) // sample, pitch, velocity (0 = off), channel
{
    juce::MidiBuffer buffer;
    // Velocity 0 writes a real note-off message, not a silent note-on. DescribeBufferTest covers
    // the silent form.
    for (const auto& [sample, pitch, velocity, channel] : events)
        buffer.addEvent (velocity > 0 ? juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) velocity)
                                      : juce::MidiMessage::noteOff (channel, pitch),
                         sample);
    return buffer;
}

// Text that can't be parsed gives a void value of size 0, so the size checks in the tests fail
// cleanly before an element is read.
juce::var listOf (const juce::String& text)
{
    return juce::JSON::parse (text);
}
} // namespace

TEST (MidiToJsonTest, QuarterNoteAt120BpmIs480TicksInTheMultiLineLayout)
{
    // The off at 22050 is half a second after the on, one beat at 120 BPM. The last argument
    // limits the number of notes, and 0 means no limit.
    const auto text = MidiProcessor::midiToJson (bufferOf ({ { 0, 60, 100, 1 }, { 22050, 60, 0, 1 } }), 44100.0, 120.0, 0);

    // The comparison covers the exact text, so the indentation and the carriage returns are part
    // of what is promised, not just the values.
    EXPECT_EQ (text, "[\r\n  [\r\n    60,\r\n    0,\r\n    480,\r\n    100\r\n  ]\r\n]");
}

TEST (MidiToJsonTest, SecondNoteOnRestartsTheNoteAndSameSampleOffLastsOneTick)
{
    // The second on at 11025 replaces the open note: the first start and its velocity 50 are lost,
    // and 240 ticks are left until the off. Channels are ignored, since an off on channel 1 ends a
    // note restarted on channel 2.
    const auto restarted =
        listOf (MidiProcessor::midiToJson (bufferOf ({ { 0, 60, 50, 1 }, { 11025, 60, 70, 2 }, { 22050, 60, 0, 1 } }), 44100.0, 120.0, 0));
    ASSERT_EQ (restarted.size(), 1);
    EXPECT_EQ ((int) restarted[0][1], 240);
    EXPECT_EQ ((int) restarted[0][2], 240);
    EXPECT_EQ ((int) restarted[0][3], 70);

    // On and off at the same sample would give 0 ticks. The duration is raised to 1 so that the
    // note keeps a length.
    const auto instant = listOf (MidiProcessor::midiToJson (bufferOf ({ { 100, 64, 90, 1 }, { 100, 64, 0, 1 } }), 44100.0, 120.0, 0));
    ASSERT_EQ (instant.size(), 1);
    EXPECT_EQ ((int) instant[0][2], 1);

    // A note is written when its off arrives, so one that is still open at the end of the buffer
    // is left out.
    EXPECT_EQ (MidiProcessor::midiToJson (bufferOf ({ { 0, 60, 100, 1 } }), 44100.0, 120.0, 0), "[]");
}

TEST (MidiToJsonTest, LimitKeepsTheNotesThatEndFirstAndSaysSo)
{
    const auto five = makeBuffer ({ { 60, 0, 1 }, { 62, 1, 1 }, { 64, 2, 1 }, { 65, 3, 1 }, { 67, 4, 1 } });
    const auto limited = listOf (MidiProcessor::midiToJson (five, 44100.0, 120.0, 3));
    ASSERT_EQ (limited.size(), 3);
    EXPECT_EQ ((int) limited[2][0], 64);
    EXPECT_TRUE (logContains ("midiToJson: limited to 3 notes (input had more)"));

    // Exactly as many notes as the limit is not "more". The log keeps the line of the first call,
    // so the check is that its first and last occurrence are the same one.
    const auto three = makeBuffer ({ { 60, 0, 1 }, { 62, 1, 1 }, { 64, 2, 1 } });
    EXPECT_EQ (listOf (MidiProcessor::midiToJson (three, 44100.0, 120.0, 3)).size(), 3);
    EXPECT_EQ (logMessages().joinIntoString ("\n").indexOf ("limited to"), logMessages().joinIntoString ("\n").lastIndexOf ("limited to"));
}

TEST (MidiToJsonTest, ZeroTempoAndSampleRateReadAs120BpmAnd44100)
{
    const auto buffer = bufferOf ({ { 0, 60, 100, 1 }, { 22050, 60, 0, 1 } });
    // The values that stand in for zero are checked by comparing the two texts. The conversion
    // divides by both values, so neither may reach it as 0.
    EXPECT_EQ (MidiProcessor::midiToJson (buffer, 0.0, 0.0, 0), MidiProcessor::midiToJson (buffer, 44100.0, 120.0, 0));
}

TEST (MidiToJsonTest, DebugLineDescribesTheInput)
{
    // Has to come before the conversion, because the line is written while midiToJson runs.
    enableDebugLogging();
    MidiProcessor::midiToJson (bufferOf ({ { 0, 60, 100, 1 }, { 22050, 60, 0, 1 } }), 44100.0, 120.0, 0);
    EXPECT_TRUE (logContains ("MidiProcessor::midiToJson input=events=2, noteOn=1, noteOff=1, other=0, sampleRange=0-22050, "
                              "firstNotes=[note 60 vel 100 samp 0], sampleRate=44100, tempo=120"));
}

TEST (JsonToMidiTest, NoteBecomesAPairOnChannelOne)
{
    // The list carries no channel, so both messages get channel 1. The off lands at 0 + 480 ticks,
    // which is sample 22050.
    const auto events = eventsOf (MidiProcessor::jsonToMidi ("[[60, 0, 480, 100]]", 44100.0, 120.0));
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].sample, 0);
    EXPECT_TRUE (events[0].on);
    EXPECT_EQ (events[0].velocity, 100);
    EXPECT_EQ (events[0].channel, 1);
    EXPECT_EQ (events[1].sample, 22050);
    EXPECT_FALSE (events[1].on);
    EXPECT_EQ (events[1].channel, 1);
}

TEST (JsonToMidiTest, ElementsAndValuesOfEveryShape)
{
    // zero duration, three values, five values, numbers as text, fractions truncated
    const auto events = eventsOf (MidiProcessor::jsonToMidi (
        R"([[60, 0, 0, 100], [61, 0, 480], [62, 480, 480, 90, 7], ["64", "960", "480", "80"], [65.9, 1440.7, 480, 70.2]])", 44100.0,
        120.0));
    ASSERT_EQ (events.size(), 8u);
    EXPECT_EQ (events[0].pitch, 60);
    EXPECT_EQ (events[1].sample, 1) << "a note of no length ends one sample after it starts";
    EXPECT_EQ (events[2].pitch, 62);
    EXPECT_EQ (events[4].pitch, 64);
    // 960 ticks are two beats, one second at 120 BPM.
    EXPECT_EQ (events[4].sample, 44100);
    EXPECT_EQ (events[6].pitch, 65);
    EXPECT_EQ (events[6].velocity, 70);
}

TEST (JsonToMidiTest, AnswerNotesOutsideTheRangeAreLeftOutAndVelocitiesLimited)
{
    // The first three notes are left out for pitch 128, pitch -1 and start -480. A velocity out of
    // range is corrected and its note kept.
    const auto events = eventsOf (MidiProcessor::jsonToMidi (
        "[[128, 0, 480, 100], [-1, 0, 480, 100], [60, -480, 480, 100], [61, 0, 480, 200], [62, 0, 480, 300], [63, 0, 480, 0]]", 44100.0,
        120.0));

    std::vector<int> onVelocities;
    for (const auto& e : events)
        if (e.on)
            onVelocities.push_back (e.velocity);

    // 200 and 300 are limited to 127. 0 becomes 1, since a note-on with velocity 0 means note-off
    // in MIDI and the note would be silent.
    EXPECT_EQ (onVelocities, (std::vector<int> { 127, 127, 1 }));
    EXPECT_TRUE (logContains ("MidiProcessor::jsonToMidi() - left out 3 notes with a pitch outside 0 to 127 or a negative start"));
}

TEST (JsonToMidiTest, TextThatIsNoListGivesAnEmptyBufferAndSaysWhy)
{
    // An object is valid JSON but no list, so both the retry and the final failure are logged, the
    // latter with the type that was found.
    EXPECT_TRUE (MidiProcessor::jsonToMidi (R"({"notes": []})", 44100.0, 120.0).isEmpty());
    EXPECT_TRUE (logContains ("MidiProcessor::jsonToMidi() - Initial parse failed. Trying with compressed JSON..."));
    EXPECT_TRUE (logContains ("MidiProcessor::jsonToMidi() - JSON parse failed or not an array. Parsed type: object"));

    EXPECT_TRUE (MidiProcessor::jsonToMidi ("Here are your notes!", 44100.0, 120.0).isEmpty());
    EXPECT_TRUE (logContains ("Parsed type: void"));

    // A bare number parses without error, so this case depends on the check for a list.
    EXPECT_TRUE (MidiProcessor::jsonToMidi ("42", 44100.0, 120.0).isEmpty());

    // One level of recursion per bracket could exhaust the stack, so such nesting has to be turned
    // away before it gets that deep.
    EXPECT_TRUE (MidiProcessor::jsonToMidi (juce::String::repeatedString ("[", 100000), 44100.0, 120.0).isEmpty());
}

TEST (JsonToMidiTest, HugeListIsCutToTheNoteLimit)
{
    juce::String list ("[");
    // Each note lasts 10 ticks and starts where the previous one ends, so the cut comes from the
    // count and not from overlaps.
    for (int i = 0; i < MidiProcessor::maximumNotes + 100; ++i)
        list << (i > 0 ? "," : "") << "[60," << i * 10 << ",10,100]";
    list << "]";

    const auto buffer = MidiProcessor::jsonToMidi (list, 44100.0, 120.0);
    EXPECT_EQ (countNoteOns (buffer), MidiProcessor::maximumNotes);
    // The text spells out the value of maximumNotes, so this line has to change together with the
    // constant.
    EXPECT_TRUE (logContains ("left out 100 notes beyond the first 4096"));
}

TEST (DescribeBufferTest, CountsAndFirstEightNotes)
{
    EXPECT_EQ (MidiProcessor::describeBuffer ({}), "events=0");

    juce::MidiBuffer buffer;
    for (int i = 0; i < 10; ++i)
        buffer.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 10 + i);
    // A note-on with velocity 0 is counted under noteOff and doesn't appear among the first notes.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 50);
    buffer.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 60);

    const auto text = MidiProcessor::describeBuffer (buffer);
    // Twelve events are ten ons, one silent on and one controller. The range runs from the first
    // event to the last of any kind, here the controller at 60.
    EXPECT_TRUE (text.startsWith ("events=12, noteOn=10, noteOff=1, other=1, sampleRange=10-60, firstNotes=[note 60 vel 100 samp 10, "));
    // The notes start at pitch 60 and sample 10, one further each time, so the eighth and last one
    // listed is 67 at sample 17.
    EXPECT_TRUE (text.endsWith ("note 67 vel 100 samp 17]"));
}

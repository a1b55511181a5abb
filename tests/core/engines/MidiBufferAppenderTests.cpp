/*
 * Checks that MidiBufferAppender leaves a MidiBuffer byte for byte as addEvent would, for events
 * that arrive in order and for late ones. Each test feeds the same events to one buffer through
 * addEvent and to another through the appender, then compares the raw storage.
 */
#include "core/engines/MidiBufferAppender.h"

#include <gtest/gtest.h>

namespace
{
// Comparing raw bytes covers positions, stored lengths and the order of events at one position,
// not just the messages.
std::vector<juce::uint8> bytesOf (const juce::MidiBuffer& buffer)
{
    return { buffer.data.begin(), buffer.data.end() };
}
} // namespace

TEST (MidiBufferAppender, BuildsExactlyTheBufferThatSortedInsertionBuilds)
{
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    const std::vector<std::pair<juce::MidiMessage, int>> events {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
        { juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 0 },
        { juce::MidiMessage::controllerEvent (1, 64, 127), 10 },
        { juce::MidiMessage::programChange (3, 5), 10 },
        { juce::MidiMessage::channelPressureChange (1, 40), 12 },
        { juce::MidiMessage::noteOff (1, 60), 5 },           // earlier than the last: sorted in
        { juce::MidiMessage (sysex, (int) sizeof (sysex)), 20 }, // a system message
        { juce::MidiMessage::pitchWheel (1, 12000), 20 },
        { juce::MidiMessage::noteOff (2, 64), 100000 },
        { juce::MidiMessage::noteOn (1, 72, (juce::uint8) 1), 7 },
    };

    juce::MidiBuffer inserted, appended;
    MidiBufferAppender appender (appended);

    for (const auto& [message, position] : events)
    {
        inserted.addEvent (message, position);
        appender.add (message, position);
    }

    EXPECT_EQ (bytesOf (appended), bytesOf (inserted));
    // The last event added sits at 7, so this is the latest position in the buffer, not the most
    // recent one passed in.
    EXPECT_EQ (appender.getLastEventTime(), 100000);
}

TEST (MidiBufferAppender, ContinuesAnExistingBufferAfterItsLastEvent)
{
    juce::MidiBuffer inserted, appended;
    for (auto* buffer : { &inserted, &appended })
    {
        buffer->addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 50);
        buffer->addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 500);
    }

    MidiBufferAppender appender (appended);
    EXPECT_EQ (appender.getLastEventTime(), 500);

    // Three cases: on the last event's own position, before both existing events, and after
    // everything.
    for (const auto position : { 500, 20, 900 })
    {
        inserted.addEvent (juce::MidiMessage::noteOff (1, 60), position);
        appender.add (juce::MidiMessage::noteOff (1, 60), position);
    }

    EXPECT_EQ (bytesOf (appended), bytesOf (inserted));
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Appends events to a MidiBuffer in time order in constant time.

    juce::MidiBuffer::addEvent() searches the whole buffer for each insertion, so building a
    buffer of n events costs n squared. Code that produces its events in time order (tiling a
    loop, trimming, recording) adds them here instead: an event at or after the last one is
    written straight to the buffer's end in the buffer's own layout; anything else (an earlier
    event, a system message) takes the ordinary sorted insertion. The result is byte for byte the
    buffer that addEvent() would build.
*/
class MidiBufferAppender
{
public:
    /** Appends to `target`, whose last event lies at `lastEventTime` (0 for an empty buffer). */
    MidiBufferAppender (juce::MidiBuffer& target, int lastEventTime);

    /** Appends to `target`, finding its last event first. */
    explicit MidiBufferAppender (juce::MidiBuffer& target);

    void add (const juce::uint8* data, int numBytes, int samplePosition);
    void add (const juce::MidiMessage& message, int samplePosition);

    /** The time of the latest event added (or found). */
    int getLastEventTime() const noexcept { return lastTime; }

private:
    juce::MidiBuffer& buffer;
    int lastTime = 0;
};

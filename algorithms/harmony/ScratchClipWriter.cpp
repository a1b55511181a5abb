/*
 * Turns notes timed in ticks into a MIDI buffer timed in samples, by building raw on and off
 * messages, putting them in time order and only then appending them in one forward pass.
 */
#include "algorithms/harmony/ScratchClipWriter.h"

#include "algorithms/toolkit/MidiBufferAppender.h"

#include <algorithm>
#include <array>

int ScratchClipWriter::sampleOf (double tick, double bpm, double sampleRate) noexcept
{
    // At 120 bpm and 48000 Hz, tick 480 gives 1 x 0.5 x 48000 = sample 24000; bpm must not be
    // zero.
    return (int) (tick / 480.0 * (60.0 / bpm) * sampleRate);
}

juce::MidiBuffer ScratchClipWriter::toBuffer (const std::vector<MidiAlgorithms::NoteEvent>& notes, double bpm, double sampleRate)
{
    struct TimedEvent
    {
        int sample;
        std::array<juce::uint8, 3> bytes;
    };

    std::vector<TimedEvent> events;
    events.reserve (notes.size() * 2);

    for (const auto& note : notes)
    {
        if (note.pitch < 0 || note.pitch > 127)
            continue;

        const auto channel = (juce::uint8) juce::jlimit (0, 15, note.channel);
        // The floor is 1 because MIDI reads a note-on with velocity 0 as a note-off.
        const auto velocity = (juce::uint8) juce::jlimit (1, 127, note.velocity);

        events.push_back ({ sampleOf (note.startTick, bpm, sampleRate), { (juce::uint8) (0x90 | channel), (juce::uint8) note.pitch, velocity } });
        // Converting the summed tick puts the end on the same sample as a note that starts on that
        // tick; adding two truncated values could fall one short.
        events.push_back ({ sampleOf ((double) note.startTick + note.durationTicks, bpm, sampleRate),
                            { (juce::uint8) (0x80 | channel), (juce::uint8) note.pitch, 0 } });
    }

    // In time order, events of one time in the order they were made: the buffer addEvent would
    // build, without its search through the whole buffer for every event.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    juce::MidiBuffer buffer;
    MidiBufferAppender appender (buffer, 0);

    for (const auto& event : events)
        appender.add (event.bytes.data(), 3, event.sample);

    return buffer;
}

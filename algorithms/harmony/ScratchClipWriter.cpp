#include "algorithms/harmony/ScratchClipWriter.h"

int ScratchClipWriter::sampleOf (double tick, double bpm, double sampleRate) noexcept
{
    return (int) (tick / 480.0 * (60.0 / bpm) * sampleRate);
}

juce::MidiBuffer ScratchClipWriter::toBuffer (const std::vector<MidiAlgorithms::NoteEvent>& notes, double bpm, double sampleRate)
{
    juce::MidiBuffer buffer;

    for (const auto& note : notes)
    {
        if (note.pitch < 0 || note.pitch > 127)
            continue;

        const auto channel = juce::jlimit (0, 15, note.channel);
        const auto velocity = (juce::uint8) juce::jlimit (1, 127, note.velocity);
        const juce::uint8 on[] { (juce::uint8) (0x90 | channel), (juce::uint8) note.pitch, velocity };
        const juce::uint8 off[] { (juce::uint8) (0x80 | channel), (juce::uint8) note.pitch, 0 };

        buffer.addEvent (on, 3, sampleOf (note.startTick, bpm, sampleRate));
        buffer.addEvent (off, 3, sampleOf ((double) note.startTick + note.durationTicks, bpm, sampleRate));
    }

    return buffer;
}

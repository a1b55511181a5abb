/*
 * Builds very dense MIDI files in memory and writes them to disk. Both builders fill one sequence
 * in time order, which oneTrack() wraps with its tick resolution.
 */
#include "helpers/LongInputs.h"

namespace orvantis::test::longinputs
{
namespace
{
juce::MidiFile oneTrack (const juce::MidiMessageSequence& track, int ticksPerQuarter)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    return midi;
}
} // namespace

juce::MidiFile chordOnEverySixteenth (int bars)
{
    constexpr int ticksPerQuarter = 480;
    // A step is 120 ticks: a chord sounds from 0 to 119 and the next starts at 120, so repeated
    // keys don't overlap.
    constexpr int step = ticksPerQuarter / 4;
    juce::MidiMessageSequence track;

    for (int i = 0; i < bars * 16; ++i)
    {
        const auto start = i * step;
        for (const auto key : { 60, 64, 67, 71 })
            track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), start);
        for (const auto key : { 60, 64, 67, 71 })
            track.addEvent (juce::MidiMessage::noteOff (1, key), start + step - 1);
    }

    return oneTrack (track, ticksPerQuarter);
}

juce::MidiFile everyKeyHeld (int bars, int ticksPerQuarter)
{
    // A bar is four quarters. The defaults end at tick 184677460.
    const auto end = (double) bars * 4.0 * ticksPerQuarter;
    juce::MidiMessageSequence track;

    for (int key = 0; key < 128; ++key)
        track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0.0);
    for (int key = 0; key < 128; ++key)
        track.addEvent (juce::MidiMessage::noteOff (1, key), end);

    return oneTrack (track, ticksPerQuarter);
}

bool write (const juce::MidiFile& midi, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old one must go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // Output is buffered, so a failed write may show in the status only after the flush.
    return out.openedOk() && midi.writeTo (out, 1) && (out.flush(), out.getStatus().wasOk());
}
} // namespace orvantis::test::longinputs

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The densest inputs an algorithm takes within its bar cap, the same files as the findings'
    make-long-inputs.py writes: one track, format 1, note events only. The tests, the benchmarks
    and nothing else build them (they are too large to keep in the tree). */
namespace orvantis::test::longinputs
{
/** A four-note chord (60, 64, 67, 71) on every sixteenth for `bars` bars at 480 ticks per
    quarter, each note a tick shorter than the sixteenth: 512 000 events for the 4000 bars. */
juce::MidiFile chordOnEverySixteenth (int bars = 4000);

/** All 128 keys held together from tick 0 for `bars` bars, at `ticksPerQuarter`: the findings'
    3685 bars at 12529 ticks lie just below the largest tick count a file holds comfortably. */
juce::MidiFile everyKeyHeld (int bars = 3685, int ticksPerQuarter = 12529);

/** Writes `midi` (format 1) into `file`, replacing it; false when it could not be written. */
bool write (const juce::MidiFile& midi, const juce::File& file);
} // namespace orvantis::test::longinputs

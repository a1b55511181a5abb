#pragma once

#include "algorithms/toolkit/MidiPattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace MidiAlgorithms
{
/** Converts between a tick-timed MIDI sequence (a track of a standard MIDI file) and a pattern.
    Neither direction fails: unusable notes are skipped, unknown events dropped. */
class MidiConverter
{
public:
    MidiConverter() = delete;

    /** Reads notes, tempo, time signatures and controllers of `sequence`, whose time stamps are
        ticks at `ticksPerQuarter`. Each note-on ends at the next later note-off of its key and
        channel; one left hanging lasts a quarter note, cut at the first bar line at or after the
        phrase's end. Pitch bends are not read. The notes come out sorted by start tick. */
    static MidiPattern fromJuce (const juce::MidiMessageSequence& sequence, int ticksPerQuarter);

    /** The pattern as a sequence timed in ticks at its resolution, sorted by time (equal times
        keep their order) and closed by an end-of-track event. Notes outside pitch 0 to 127 or
        shorter than one tick are left out. */
    static juce::MidiMessageSequence toJuce (const MidiPattern& pattern);
};
} // namespace MidiAlgorithms

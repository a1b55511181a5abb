#pragma once

#include <tuple>

/** One note of a language model's note list, at 480 ticks per quarter note. Not
    MidiAlgorithms::NoteEvent: the note list carries no channel. Ordered by start, then pitch. */
struct NoteEvent
{
    int pitch = 0;
    int startTick = 0;
    int durationTicks = 0;
    int velocity = 0;

    bool operator<(const NoteEvent& other) const noexcept { return std::tie (startTick, pitch) < std::tie (other.startTick, other.pitch); }
};

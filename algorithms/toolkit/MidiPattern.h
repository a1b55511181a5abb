#pragma once

#include <vector>

namespace MidiAlgorithms
{
/** One note timed in ticks at its pattern's resolution. */
struct NoteEvent
{
    int pitch = 0;         ///< MIDI note number; 0 to 127 for a note that can be written
    int startTick = 0;
    int durationTicks = 0; ///< at least 1 for a note that can be written
    int velocity = 0;      ///< 1 to 127 for notes read from MIDI
    int channel = 0;       ///< 0 to 15; 9 is the drum channel
};

struct TempoEvent
{
    int tick = 0;
    double bpm = 120.0; ///< quarter notes per minute; always above 0
};

struct TimeSignatureEvent
{
    int tick = 0;
    int numerator = 4;
    int denominator = 4; ///< the note value, for example 4 or 8
};

struct ControlChangeEvent
{
    int tick = 0;
    int channel = 0;
    int controller = 0;
    int value = 0;
};

struct PitchBendEvent
{
    int tick = 0;
    int channel = 0;
    int value = 8192; ///< 14-bit, 8192 is the centre
};

/** One track of notes and controller data, timed in ticks. */
struct MidiPattern
{
    std::vector<NoteEvent> notes;
    int lengthTicks = 0;
    int ticksPerQuarter = 480;
    bool hasDrums = false; ///< true when the phrase plays on the drum channel
    std::vector<TempoEvent> tempoEvents;
    std::vector<TimeSignatureEvent> timeSignatures;
    std::vector<ControlChangeEvent> controlChanges;
    std::vector<PitchBendEvent> pitchBends;

    /** Sorts the notes by start tick; notes starting together end up in no defined order. */
    void sortEvents();
};
} // namespace MidiAlgorithms

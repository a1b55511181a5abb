#pragma once

#include "algorithms/toolkit/MidiPattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** How the from-scratch generators hand their clips over: notes at 480 ticks a quarter note
    become note-on/note-off pairs timed in samples. */
class ScratchClipWriter
{
public:
    ScratchClipWriter() = delete;

    /** The sample position of `tick`: (int) (tick / 480 x 60 / bpm x sampleRate), truncated. */
    static int sampleOf (double tick, double bpm, double sampleRate) noexcept;

    /** A note-on (velocity 1 to 127) and a note-off (velocity 0) for every note with a pitch of
        0 to 127, in note order; channels are clamped to 0 to 15. */
    static juce::MidiBuffer toBuffer (const std::vector<MidiAlgorithms::NoteEvent>& notes, double bpm, double sampleRate);
};

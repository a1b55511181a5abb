#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One clip made from nothing by the create overlay, as its owner receives it: the MIDI timed in
    samples at `sampleRate` and `bpm` from the first bar at sample 0, and what the owner needs to
    turn it into a generation. */
struct ScratchResult
{
    juce::MidiBuffer midi;
    double bpm = 120.0;
    double sampleRate = 44100.0;
    double lengthSeconds = 0.0; ///< bars x 4 beats at `bpm`; 0 when `bpm` is not above 0
    juce::String name;          ///< the display name, without ".mid"
    juce::String algorithmId;   ///< "chord-markov" or "melody-pattern"
    int requestedCount = 1;     ///< the count chosen on the tab
    juce::var params;           ///< the choices it was made with, shared by every result of one click
};

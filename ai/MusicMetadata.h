#pragma once

#include <juce_core/juce_core.h>

/** A summary of a phrase for the language-model features. */
struct MusicMetadata
{
    double bpm = 0.0; ///< the tempo passed in
    juce::String timeSignature { "4/4" };
    int ticksPerQuarter = 480;
    juce::String key;     ///< tonic name, a space, "Major" or "Minor"
    int lowestNote = 127; ///< 127 with highestNote 0: no notes
    int highestNote = 0;
    double lengthSeconds = 0.0; ///< latest event's time
};

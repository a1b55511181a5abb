#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Moving rendered events into a block's output. */
struct BlockEvents
{
    /** Adds the events of `source` that lie inside a block of `numSamples`. */
    static void addInsideBlock (juce::MidiBuffer& destination, const juce::MidiBuffer& source, int numSamples);
};

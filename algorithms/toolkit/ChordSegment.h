#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace MidiAlgorithms
{
/** One detected chord. */
struct ChordSegment
{
    int root = 0;             ///< pitch class 0 (C) to 11 (B)
    juce::String quality;     ///< a chord template name: "Major", "Minor", "Dom7", ...
    int startTick = 0;
    int endTick = 0;
    std::vector<int> notes;   ///< the distinct MIDI pitches starting in the segment, ascending
    float confidence = 0.0f;  ///< 0 to 1
};
} // namespace MidiAlgorithms

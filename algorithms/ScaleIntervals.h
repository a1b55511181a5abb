#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace MidiAlgorithms
{
/** The eight shared scales by name, intervals in semitones above the root, ascending from 0.
    Ordered by text comparison, so walking it visits "Dorian", "Harmonic Minor", "Lydian",
    "Major", "Melodic Minor", "Minor", "Mixolydian", "Phrygian"; readers that score every scale
    break ties by this order. Constant; at() on a name that is not a key throws
    std::out_of_range. */
extern const std::map<juce::String, std::vector<int>> SCALE_INTERVALS;
} // namespace MidiAlgorithms

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace MidiAlgorithms
{
/** A chosen scale as it travels between components. */
struct ScaleInfo
{
    int root = 0;           ///< the tonic, read modulo 12 (a MIDI note number is accepted)
    juce::String name;      ///< a key of SCALE_INTERVALS
    std::vector<int> intervals; ///< a copy of the table entry for `name`

    /** True when ((pitch mod 12) - (root mod 12) + 12) mod 12 is one of the intervals; negative
        pitches and roots are read as pitch classes too. */
    bool containsPitch (int pitch) const;
};
} // namespace MidiAlgorithms

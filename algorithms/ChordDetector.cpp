/*
 * Judges whether notes read as a chord progression by sorting their starts and grouping those that
 * begin almost together.
 */
#include "algorithms/ChordDetector.h"

#include <algorithm>

namespace MidiAlgorithms
{
std::vector<ChordSegment> ChordDetector::detect (const std::vector<NoteEvent>&, int, int, int)
{
    return {};
}

bool ChordDetector::isChordProgression (const std::vector<NoteEvent>& notes, int ticksPerQuarter)
{
    if (notes.empty())
        return false;

    std::vector<int> starts;
    starts.reserve (notes.size());
    for (const auto& note : notes)
        starts.push_back (note.startTick);
    std::sort (starts.begin(), starts.end());

    // An eighth of a quarter: 960 ticks give 120, measured from the group's first start, not from
    // the previous note.
    const auto window = (juce::int64) (ticksPerQuarter / 8);
    int groups = 0, chords = 0;
    size_t groupStart = 0;

    for (size_t i = 1; i <= starts.size(); ++i)
    {
        const bool closes = i == starts.size() || (juce::int64) starts[i] - starts[groupStart] > window;
        if (! closes)
            continue;

        const auto size = i - groupStart;
        const bool isLast = i == starts.size();
        ++groups;
        // The group closed by the end of the list needs three notes, an earlier one two.
        if (size >= (isLast ? 3u : 2u))
            ++chords;
        groupStart = i;
    }

    return groups > 0 && (double) chords / (double) groups > 0.5;
}
} // namespace MidiAlgorithms

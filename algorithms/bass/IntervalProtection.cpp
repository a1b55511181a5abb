/*
 * Varies a pattern's intervals by single semitones on a copy, so the caller's array keeps its
 * values for the next use.
 */
#include "algorithms/bass/IntervalProtection.h"

std::vector<int> IntervalProtection::mutateIntervals (const int* intervals, int count, float probability,
                                                      MidiAlgorithms::RandomGenerator& random)
{
    std::vector<int> result;

    // A null pointer counts as an empty pattern and takes no draw.
    if (intervals == nullptr || count <= 0)
        return result;

    result.assign (intervals, intervals + count);

    for (auto& interval : result)
        if (random.next() < (double) probability)
            interval += random.next() < 0.5 ? 1 : -1;

    return result;
}

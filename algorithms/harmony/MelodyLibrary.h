#pragma once

#include "algorithms/toolkit/RandomGenerator.h"

#include <vector>

/** The constant stock of melodic shapes that the melody generators walk: 267 named cycles of
    signed semitone steps in 15 categories ("arch", "ascending", "chromatic", "descending",
    "leap", "pedal", "wave" and the longer, freer "hr_" forms of arches, climbs, chromatic lines,
    falls, leaps, pedals, valleys and waves).

    A caller starts a line on its first note and, for the k-th note after it, adds the step at
    index k mod count, so a pattern repeats for as long as notes are needed. The list is built
    once, thread-safely, and never changes; it may be read from any thread. */
class MelodyLibrary
{
public:
    MelodyLibrary() = delete;

    /** One pattern. */
    struct PatternEntry
    {
        const char* name;     ///< the category, "_" and a two-digit number from 01
        const int* intervals; ///< the steps in semitones
        int count;            ///< the number of steps, 5 to 88
    };

    /** All patterns in their fixed order (category by category, each by number). */
    static const std::vector<PatternEntry>& getPatterns();

    /** One pattern drawn uniformly over the whole list with one integer draw from the
        generator's engine; never null. */
    static const PatternEntry* selectRandom (MidiAlgorithms::RandomGenerator& random);

    /** The sum of the first `steps` cycled steps of `pattern`: how far a line of steps + 1
        notes ends from its first note. */
    static long long drift (const PatternEntry& pattern, int steps) noexcept;
};

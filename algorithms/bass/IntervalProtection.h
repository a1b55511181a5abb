#pragma once

#include "algorithms/toolkit/RandomGenerator.h"

#include <vector>

/** Keeps each use of a library pattern from repeating it literally. */
class IntervalProtection
{
public:
    IntervalProtection() = delete;

    /** A copy of the `count` intervals in which each one, with the chance `probability`, moves by
        a semitone up or down (a fair draw). Every position takes one draw, and a second when it
        moves; a count of 0 draws nothing. */
    static std::vector<int> mutateIntervals (const int* intervals, int count, float probability, MidiAlgorithms::RandomGenerator& random);
};

#pragma once

#include "algorithms/PlaceholderAlgorithm.h"

/** Generates melodic lines from chord progressions. Registered under "chord2melody".

    Not built yet: see PlaceholderAlgorithm. */
class Chord2MelodyAlgorithm : public PlaceholderAlgorithm
{
public:
    Chord2MelodyAlgorithm();
};

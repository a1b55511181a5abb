#pragma once

#include "algorithms/PlaceholderAlgorithm.h"

/** Generate chords from melody. Registered under "chordgen".

    Not built yet: see PlaceholderAlgorithm. */
class ChordGeneratorAlgorithm : public PlaceholderAlgorithm
{
public:
    ChordGeneratorAlgorithm();
};

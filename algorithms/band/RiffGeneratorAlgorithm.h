#pragma once

#include "algorithms/PlaceholderAlgorithm.h"

/** Generate rhythmic chord-tone riffs. Registered under "riffgenerator".

    Not built yet: see PlaceholderAlgorithm. */
class RiffGeneratorAlgorithm : public PlaceholderAlgorithm
{
public:
    RiffGeneratorAlgorithm();
};

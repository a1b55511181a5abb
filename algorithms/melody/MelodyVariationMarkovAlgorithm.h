#pragma once

#include "algorithms/PlaceholderAlgorithm.h"

/** Introduce melody variations based on statistical analysis. Registered under "melodyvariationmarkov".

    Not built yet: see PlaceholderAlgorithm. */
class MelodyVariationMarkovAlgorithm : public PlaceholderAlgorithm
{
public:
    MelodyVariationMarkovAlgorithm();
};

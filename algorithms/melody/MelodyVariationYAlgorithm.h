#pragma once

#include "algorithms/PlaceholderAlgorithm.h"

/** Generate natural melodic variations inspired by your melodies. Registered under "melodyvariationy".

    Not built yet: see PlaceholderAlgorithm. */
class MelodyVariationYAlgorithm : public PlaceholderAlgorithm
{
public:
    MelodyVariationYAlgorithm();
};

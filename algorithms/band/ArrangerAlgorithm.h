#pragma once

#include "algorithms/PlaceholderAlgorithm.h"

/** Generate a full band arrangement. Registered under "arranger".

    Not built yet: see PlaceholderAlgorithm. */
class ArrangerAlgorithm : public PlaceholderAlgorithm
{
public:
    ArrangerAlgorithm();
};

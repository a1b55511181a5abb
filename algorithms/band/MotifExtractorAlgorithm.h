#pragma once

#include "algorithms/PlaceholderAlgorithm.h"

/** Extract and arrange musical motifs. Registered under "motifextractor".

    Not built yet: see PlaceholderAlgorithm. */
class MotifExtractorAlgorithm : public PlaceholderAlgorithm
{
public:
    MotifExtractorAlgorithm();
};

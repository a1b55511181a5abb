#include "algorithms/melody/MelodyVariationYAlgorithm.h"

MelodyVariationYAlgorithm::MelodyVariationYAlgorithm()
    : PlaceholderAlgorithm ({ "melodyvariationy",
                              "Melody Variation Y",
                              "MelodyVariationY",
                              "Generate natural melodic variations inspired by your melodies",
                              3,
                              false })
{
}

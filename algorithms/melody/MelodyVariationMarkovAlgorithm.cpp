#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"

MelodyVariationMarkovAlgorithm::MelodyVariationMarkovAlgorithm()
    : PlaceholderAlgorithm ({ "melodyvariationmarkov",
                              "Melody Variation Markov",
                              "MelodyVariationMarkov",
                              "Introduce melody variations based on statistical analysis",
                              3,
                              false })
{
}

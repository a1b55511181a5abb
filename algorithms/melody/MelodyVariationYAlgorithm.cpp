#include "algorithms/melody/MelodyVariationYAlgorithm.h"

std::vector<BaseAlgorithm::Result> MelodyVariationYAlgorithm::process (const juce::File&, const juce::File&, const Parameters&, int)
{
    Result result;
    result.success = false;
    result.errorMessage = getDisplayName() + " is not available in this version yet";
    return { result };
}

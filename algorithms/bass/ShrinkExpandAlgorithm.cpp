#include "algorithms/bass/ShrinkExpandAlgorithm.h"

std::vector<BaseAlgorithm::Result> ShrinkExpandAlgorithm::process (const juce::File&, const juce::File&, const Parameters&, int)
{
    Result result;
    result.success = false;
    result.errorMessage = getDisplayName() + " is not available in this version yet";
    return { result };
}

/*
 * Builds every answer from the stored identity, and process() ignores its arguments, returning one
 * failed result whose message carries the display name.
 */
#include "algorithms/registry/PlaceholderAlgorithm.h"

#include <utility>

PlaceholderAlgorithm::PlaceholderAlgorithm (Identity algorithmIdentity)
    : identity (std::move (algorithmIdentity))
{
}

std::vector<BaseAlgorithm::Result> PlaceholderAlgorithm::process (const juce::File&, const juce::File&, const Parameters&, int)
{
    Result result;
    result.success = false;
    result.errorMessage = getDisplayName() + " is not available in this version yet";
    return { result };
}

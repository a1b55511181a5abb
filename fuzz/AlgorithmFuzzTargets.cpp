/*
 * Builds the algorithm list once at start-up, so each input byte needs only an index.
 */
#include "AlgorithmFuzzTargets.h"

#include "FuzzSupport.h"

#include "algorithms/registry/BuiltInAlgorithms.h"

namespace orvantis::fuzz
{
AlgorithmFuzzTargets::AlgorithmFuzzTargets (const juce::String& inputFileName)
{
    const auto folder = prepareHome();
    input = folder.getChildFile (inputFileName);
    results = folder.getChildFile ("results");
    results.createDirectory();

    registerBuiltInAlgorithms (manager);
    // These pointers are borrowed; the manager's entries must outlive them.
    for (auto& entry : manager.algorithms)
        algorithms.push_back (entry.second.get());
}

BaseAlgorithm& AlgorithmFuzzTargets::pick (uint8_t choice) const
{
    // Needs a non-empty list; with 5 entries, byte 7 picks index 2.
    return *algorithms[choice % algorithms.size()];
}
} // namespace orvantis::fuzz

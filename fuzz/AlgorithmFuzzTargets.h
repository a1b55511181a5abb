#pragma once

#include "algorithms/registry/AlgorithmManager.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orvantis::fuzz
{
/** The start-up the algorithm targets share: the process's own home (prepareHome), an input file
    and an empty results folder in it, and every built-in algorithm registered. Make one, once,
    in LLVMFuzzerInitialize. */
class AlgorithmFuzzTargets
{
public:
    /** `inputFileName` names the file in the home that each input is written into. */
    explicit AlgorithmFuzzTargets (const juce::String& inputFileName);

    /** The algorithm a byte of the input picks: in id order, so an input always picks the same one. */
    BaseAlgorithm& pick (uint8_t choice) const;

    const juce::File& inputFile() const noexcept { return input; }
    const juce::File& outputFolder() const noexcept { return results; }

private:
    juce::File input, results;
    AlgorithmManager manager;
    std::vector<BaseAlgorithm*> algorithms;
};
} // namespace orvantis::fuzz

#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Generate TB-303 style acid basslines. Registered under "acidbass".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class AcidBassAlgorithm : public BaseAlgorithm
{
public:
    AcidBassAlgorithm() = default;

    juce::String getName() const override { return "acidbass"; }
    juce::String getDisplayName() const override { return "Acid Pattern Generator"; }
    juce::String getFileTag() const override { return "AcidBass"; }
    juce::String getInfoText() const override { return "Generate TB-303 style acid basslines"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Generate natural melodic variations inspired by your melodies. Registered under "melodyvariationy".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class MelodyVariationYAlgorithm : public BaseAlgorithm
{
public:
    MelodyVariationYAlgorithm() = default;

    juce::String getName() const override { return "melodyvariationy"; }
    juce::String getDisplayName() const override { return "Melody Variation Y"; }
    juce::String getFileTag() const override { return "MelodyVariationY"; }
    juce::String getInfoText() const override { return "Generate natural melodic variations inspired by your melodies"; }
    int getExpectedVariantCount() const override { return 3; }
    bool requiresParameters() const override { return false; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Introduce melody variations based on statistical analysis. Registered under "melodyvariationmarkov".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class MelodyVariationMarkovAlgorithm : public BaseAlgorithm
{
public:
    MelodyVariationMarkovAlgorithm() = default;

    juce::String getName() const override { return "melodyvariationmarkov"; }
    juce::String getDisplayName() const override { return "Melody Variation Markov"; }
    juce::String getFileTag() const override { return "MelodyVariationMarkov"; }
    juce::String getInfoText() const override { return "Introduce melody variations based on statistical analysis"; }
    int getExpectedVariantCount() const override { return 3; }
    bool requiresParameters() const override { return false; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

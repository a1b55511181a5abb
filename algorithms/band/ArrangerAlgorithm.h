#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Generate a full band arrangement. Registered under "arranger".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class ArrangerAlgorithm : public BaseAlgorithm
{
public:
    ArrangerAlgorithm() = default;

    juce::String getName() const override { return "arranger"; }
    juce::String getDisplayName() const override { return "Band Arranger"; }
    juce::String getFileTag() const override { return "Band"; }
    juce::String getInfoText() const override { return "Generate a full band arrangement"; }
    int getExpectedVariantCount() const override { return 5; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Shorten or lengthen notes. Registered under "shrinkexpand".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class ShrinkExpandAlgorithm : public BaseAlgorithm
{
public:
    ShrinkExpandAlgorithm() = default;

    juce::String getName() const override { return "shrinkexpand"; }
    juce::String getDisplayName() const override { return "Shrink or Expand"; }
    juce::String getFileTag() const override { return "ShrinkExpand"; }
    juce::String getInfoText() const override { return "Shorten or lengthen notes"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

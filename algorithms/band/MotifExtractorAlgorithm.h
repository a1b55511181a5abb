#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Extract and arrange musical motifs. Registered under "motifextractor".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class MotifExtractorAlgorithm : public BaseAlgorithm
{
public:
    MotifExtractorAlgorithm() = default;

    juce::String getName() const override { return "motifextractor"; }
    juce::String getDisplayName() const override { return "Motif Extractor"; }
    juce::String getFileTag() const override { return "MotifExtract"; }
    juce::String getInfoText() const override { return "Extract and arrange musical motifs"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Generate rhythmic chord-tone riffs. Registered under "riffgenerator".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class RiffGeneratorAlgorithm : public BaseAlgorithm
{
public:
    RiffGeneratorAlgorithm() = default;

    juce::String getName() const override { return "riffgenerator"; }
    juce::String getDisplayName() const override { return "Riff Generator"; }
    juce::String getFileTag() const override { return "Riff"; }
    juce::String getInfoText() const override { return "Generate rhythmic chord-tone riffs"; }
    int getExpectedVariantCount() const override { return 5; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

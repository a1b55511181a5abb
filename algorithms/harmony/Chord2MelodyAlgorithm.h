#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Generates melodic lines from chord progressions. Registered under "chord2melody".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class Chord2MelodyAlgorithm : public BaseAlgorithm
{
public:
    Chord2MelodyAlgorithm() = default;

    juce::String getName() const override { return "chord2melody"; }
    juce::String getDisplayName() const override { return "Chord to Melody"; }
    juce::String getFileTag() const override { return "Chord2Mel"; }
    juce::String getInfoText() const override { return "Generates melodic lines from chord progressions"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Extract bass notes from chord progressions. Registered under "bassfromchord".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class BassFromChordAlgorithm : public BaseAlgorithm
{
public:
    BassFromChordAlgorithm() = default;

    juce::String getName() const override { return "bassfromchord"; }
    juce::String getDisplayName() const override { return "Bass from Chord"; }
    juce::String getFileTag() const override { return "BassFromChord"; }
    juce::String getInfoText() const override { return "Extract bass notes from chord progressions"; }
    int getExpectedVariantCount() const override { return 3; }
    bool requiresParameters() const override { return false; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Generate chords from melody. Registered under "chordgen".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class ChordGeneratorAlgorithm : public BaseAlgorithm
{
public:
    ChordGeneratorAlgorithm() = default;

    juce::String getName() const override { return "chordgen"; }
    juce::String getDisplayName() const override { return "Chord Generator"; }
    juce::String getFileTag() const override { return "ChordGen"; }
    juce::String getInfoText() const override { return "Generate chords from melody"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

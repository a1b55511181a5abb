#pragma once

#include "algorithms/BaseAlgorithm.h"

/** Intelligently detects and shuffles chord progressions, melodic phrases, or drum patterns. Registered under "chordmelodyshuffle".

    Stands in for the algorithm until it is built: it answers with its final identity, and
    every run reports one failed result instead of writing a file. */
class ChordMelodyShuffleAlgorithm : public BaseAlgorithm
{
public:
    ChordMelodyShuffleAlgorithm() = default;

    juce::String getName() const override { return "chordmelodyshuffle"; }
    juce::String getDisplayName() const override { return "Shuffle Chords, Melodies or Drums"; }
    juce::String getFileTag() const override { return "ChordMelodyShuffle"; }
    juce::String getInfoText() const override { return "Intelligently detects and shuffles chord progressions, melodic phrases, or drum patterns"; }
    int getExpectedVariantCount() const override { return 3; }
    bool requiresParameters() const override { return true; }

    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;
};

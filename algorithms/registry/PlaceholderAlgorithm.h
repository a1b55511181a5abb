#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"

/** Stands in for an algorithm until it is built: it answers with the algorithm's final identity,
    and every run reports one failed result instead of writing a file.

    Each such algorithm keeps a class of its own that passes only its identity here, so that the
    finished algorithm replaces that one class and nothing else. The finished algorithm reads its
    input through AlgorithmFileIO::read(), which caps the input's span (see BaseAlgorithm::process). */
class PlaceholderAlgorithm : public BaseAlgorithm
{
public:
    /** What the algorithm tells the registry and the user interface about itself. */
    struct Identity
    {
        juce::String name;
        juce::String displayName;
        juce::String fileTag;
        juce::String infoText;
        int expectedVariantCount = 1;
        bool requiresParameters = false;
    };

    explicit PlaceholderAlgorithm (Identity algorithmIdentity);

    juce::String getName() const override { return identity.name; }
    juce::String getDisplayName() const override { return identity.displayName; }
    juce::String getFileTag() const override { return identity.fileTag; }
    juce::String getInfoText() const override { return identity.infoText; }
    int getExpectedVariantCount() const override { return identity.expectedVariantCount; }
    bool requiresParameters() const override { return identity.requiresParameters; }

    /** One failed result saying that the algorithm is not available yet; reads and writes nothing. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

private:
    const Identity identity;
};

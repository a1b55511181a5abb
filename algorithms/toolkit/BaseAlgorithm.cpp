#include "algorithms/toolkit/BaseAlgorithm.h"

#include "algorithms/toolkit/OutputFileName.h"

juce::File BaseAlgorithm::createOutputFile (const juce::File& outputDir,
                                            const juce::String& inputFileName,
                                            const juce::String& fileTag,
                                            const juce::String& suffix)
{
    // JUCE's system random is one object shared by all threads; each request thread draws from
    // a generator of its own.
    thread_local juce::Random random;
    const auto base = OutputFileName::baseOf (inputFileName);

    const auto nextStem = [&]
    {
        auto stem = base + "_" + fileTag;
        if (suffix.isNotEmpty())
            stem << "_" << suffix;
        stem << "_" << juce::Time::getCurrentTime().formatted ("%Y%m%d_%H%M%S")
             << "_" << OutputFileName::randomPartOf ((juce::uint32) random.nextInt());
        return stem;
    };

    return OutputFileName::claimUnusedName (outputDir, nextStem, OutputFileName::extensionOf (inputFileName));
}

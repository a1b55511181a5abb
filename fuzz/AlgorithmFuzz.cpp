// Every algorithm registerBuiltInAlgorithms() registers, on any input file and any parameter
// text, the way a stored generation's parameters and a dropped file reach it. Algorithms that
// replace placeholders later are covered as soon as they are registered. Input layout: one byte
// choosing the algorithm, one the variation count, a 16-bit length and that much parameter
// JSON, then the MIDI file.
#include "AlgorithmFuzzTargets.h"
#include "FuzzSupport.h"

#include "platform/SafeJson.h"

namespace
{
constexpr int maximumVariations = 3;

orvantis::fuzz::AlgorithmFuzzTargets* targets = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    targets = new orvantis::fuzz::AlgorithmFuzzTargets ("phrase.mid");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::InputReader in (data, size);

    auto& algorithm = targets->pick (in.byte());
    const auto variations = 1 + in.byte() % maximumVariations;
    const auto parameterText = in.block (in.word());
    const auto file = in.rest();

    orvantis::fuzz::writeFile (targets->inputFile(), file.getData(), file.getSize());

    BaseAlgorithm::Parameters parameters;
    orvantis::parseJsonBytes (parameterText.getData(), parameterText.getSize(), parameters.values);
    parameters.seed = 1 + size;

    const auto results = algorithm.process (targets->inputFile(), targets->outputFolder(), parameters, variations);

    for (const auto& result : results)
        if (result.outputFile.isNotEmpty())
            juce::File (result.outputFile).deleteFile();

    return 0;
}

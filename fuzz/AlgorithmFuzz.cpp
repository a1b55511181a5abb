// Every algorithm registerBuiltInAlgorithms() registers, on any input file and any parameter
// text, the way a stored generation's parameters and a dropped file reach it. Algorithms that
// replace placeholders later are covered as soon as they are registered. Input layout: one byte
// choosing the algorithm, one the variation count, a 16-bit length and that much parameter
// JSON, then the MIDI file.
#include "FuzzSupport.h"

#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "platform/SafeJson.h"

namespace
{
constexpr int maximumVariations = 3;

AlgorithmManager* manager = nullptr;
std::vector<BaseAlgorithm*> algorithms; // in id order, so an input always picks the same one
juce::File inputFile, outputFolder;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = orvantis::fuzz::prepareHome();
    inputFile = home.getChildFile ("phrase.mid");
    outputFolder = home.getChildFile ("results");
    outputFolder.createDirectory();

    manager = new AlgorithmManager();
    registerBuiltInAlgorithms (*manager);
    for (auto& entry : manager->algorithms)
        algorithms.push_back (entry.second.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::InputReader in (data, size);

    auto* algorithm = algorithms[in.byte() % algorithms.size()];
    const auto variations = 1 + in.byte() % maximumVariations;
    const auto parameterText = in.block (in.word());
    const auto file = in.rest();

    orvantis::fuzz::writeFile (inputFile, file.getData(), file.getSize());

    BaseAlgorithm::Parameters parameters;
    orvantis::parseJsonBytes (parameterText.getData(), parameterText.getSize(), parameters.values);
    parameters.seed = 1 + size;

    const auto results = algorithm->process (inputFile, outputFolder, parameters, variations);

    for (const auto& result : results)
        if (result.outputFile.isNotEmpty())
            juce::File (result.outputFile).deleteFile();

    return 0;
}

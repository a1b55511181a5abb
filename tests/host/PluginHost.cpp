/*
 * Finds and loads the VST3 bundles that the host tests run, from paths given as macros. loadBundle
 * takes its description from describeBundle and returns an instance ready to process blocks; when
 * either step fails the caller gets an empty pointer, so it must check before use.
 */
#include "PluginHost.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace orvantis::test
{
juce::File masterBundle() { return juce::File (ORVANTIS_MASTER_BUNDLE); }
juce::File receiverInstrumentBundle() { return juce::File (ORVANTIS_RECEIVER_INSTRUMENT_BUNDLE); }
juce::File receiverFxBundle() { return juce::File (ORVANTIS_RECEIVER_FX_BUNDLE); }

void tolerateXErrors()
{
   #if JUCE_LINUX
    // Xlib's default handler ends the process on a protocol error; this one lets the test run go
    // on.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
   #endif
}

std::unique_ptr<juce::PluginDescription> describeBundle (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.size() != 1)
        return {};

    return std::make_unique<juce::PluginDescription> (*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate, int blockSize)
{
    auto description = describeBundle (bundle);
    if (description == nullptr)
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        // The buses come first, so that prepareToPlay sees the final channel layout.
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}
} // namespace orvantis::test

#include "platform/RegistryLocation.h"

namespace orvantis::platform
{
namespace
{
juce::File getUserCacheFolder()
{
#if JUCE_MAC || JUCE_IOS
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Caches");
#elif JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Caches");
#else
    // A relative value is invalid by the XDG rules and is ignored.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
#endif
}
} // namespace

juce::File getReceiverRegistryFile()
{
    return getUserCacheFolder().getChildFile ("Orvantis").getChildFile ("receivers.dat");
}
} // namespace orvantis::platform

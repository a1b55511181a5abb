#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** The receiver registry file, "Orvantis/receivers.dat" in the user's cache folder
    ($XDG_CACHE_HOME, else ~/.cache). Every plug-in of the suite finds the registry here. */
juce::File getReceiverRegistryFile();
} // namespace orvantis::platform

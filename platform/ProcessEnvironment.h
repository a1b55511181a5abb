#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** Sets an environment variable of this process, for a bundled library that reads a switch from
    the environment when it starts. True when it was set. */
bool setProcessVariable (const juce::String& name, const juce::String& value);
} // namespace orvantis::platform

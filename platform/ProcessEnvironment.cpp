/*
 * Changes this process's own environment through the C runtime, replacing any earlier value.
 */
#include "platform/ProcessEnvironment.h"

#include <cstdlib>

namespace orvantis::platform
{
bool setProcessVariable (const juce::String& name, const juce::String& value)
{
#if JUCE_WINDOWS
    // An empty value removes the variable here, while setenv keeps it, empty.
    return _putenv_s (name.toRawUTF8(), value.toRawUTF8()) == 0;
#else
    return ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1) == 0;
#endif
}
} // namespace orvantis::platform

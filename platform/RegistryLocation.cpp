/*
 * Joins fixed names onto the cache folder's path; getChildFile creates nothing on disk.
 */
#include "platform/RegistryLocation.h"

#include "platform/UserFolders.h"

namespace orvantis::platform
{
juce::File getReceiverRegistryFile()
{
    return getCacheFolder().getChildFile ("Orvantis").getChildFile ("receivers.dat");
}
} // namespace orvantis::platform

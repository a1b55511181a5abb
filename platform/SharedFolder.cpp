#include "platform/SharedFolder.h"

namespace orvantis::platform
{
bool makeSharedFolder (const juce::File& folder)
{
    // Each attempt gets past at least one level that a racing process made in between.
    for (int attempt = 0; attempt < 8 && ! folder.isDirectory(); ++attempt)
        folder.createDirectory();

    return folder.isDirectory();
}
} // namespace orvantis::platform

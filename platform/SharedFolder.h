#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** Creates `folder` with its parents. Several plug-in processes create the same folders at the
    same moment: a level that another process made first counts as made. True when the folder
    exists afterwards. */
bool makeSharedFolder (const juce::File& folder);
} // namespace orvantis::platform

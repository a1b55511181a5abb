#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** The user's Downloads folder: $XDG_DOWNLOAD_DIR when set, else the XDG_DOWNLOAD_DIR line of
    user-dirs.dirs in the configuration folder, else ~/Downloads. The folder may not exist. */
juce::File getDownloadsFolder();

/** A new folder inside `parent`, named `prefix` followed by a few random characters, made by this
    call with mode 0700. A name that exists already is never taken. An empty file when none
    could be made. */
juce::File createFreshPrivateFolder (const juce::File& parent, const juce::String& prefix);
} // namespace orvantis::platform

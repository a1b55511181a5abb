#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** A folder under the shared temporary folder that only the current user can use.

    Created with mode 0700; a path that exists but is a link, is not a folder, or belongs to
    another user is never used, so no other user can claim the name first. Returns an empty
    file when no such folder can be had.
*/
juce::File getPrivateTemporaryFolder (const juce::String& name);

/** True when the folder exists, is no link, belongs to the current user and nobody else may
    write it. */
bool isPrivateFolder (const juce::File& folder);
} // namespace orvantis::platform

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orvantis::test
{
/** The fresh home folder of this test process. HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, TMPDIR
    and the XDG user folders all point inside it, so no test sees a real user's files. */
juce::File home();

/** Runs the message loop until `done` answers true or `timeoutMs` passes; returns `done()`. */
bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 5000);
} // namespace orvantis::test

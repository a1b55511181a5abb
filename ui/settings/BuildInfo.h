#pragma once

#include <juce_core/juce_core.h>

/** What the build wrote into the product about itself (see cmake/BuildInfo.cmake). */
struct BuildInfo
{
    /** The release version with any build suffix ("1.1.6"). */
    static juce::String versionDescription();

    /** The short source revision, or "unknown" when the build had none. */
    static juce::String revision();

    /** When the build was configured, UTC, as "2026-12-08 09:24:38". */
    static juce::String buildTime();
};

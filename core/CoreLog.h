#pragma once

#include <juce_core/juce_core.h>

/** The plug-in core's way into the process-wide log. */
class CoreLog
{
public:
    /** Writes an "INFO" line. */
    static void info (const juce::String& message);

    /** Writes a "DEBUG" line when the debug level is on. */
    static void debug (const juce::String& message);

    /** False when a debug line would certainly not be written. Lock-free, so real-time code asks
        first and builds its debug text (which allocates) only when the line may be written. */
    static bool isDebugEnabled() noexcept;
};

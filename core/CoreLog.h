#pragma once

#include "core/LogLineBuilder.h"

#include <juce_core/juce_core.h>

/** The plug-in core's way into the process-wide log. */
class CoreLog
{
public:
    /** Writes an "INFO" line. */
    static void info (const juce::String& message);

    /** Writes a "DEBUG" line when the debug level is on. */
    static void debug (const juce::String& message);

    /** The same for fixed text (a literal): on the audio thread its bytes are queued as they are. */
    static void info (const char* message);
    static void debug (const char* message);

    /** The same for a line built on the stack: on the audio thread these never allocate. */
    static void info (const LogLineBuilder& line);
    static void debug (const LogLineBuilder& line);

    /** False when a debug line would certainly not be written. Lock-free, so real-time code asks
        first and builds its debug text only when the line may be written. */
    static bool isDebugEnabled() noexcept;
};

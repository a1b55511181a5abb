#pragma once

#include <juce_core/juce_core.h>

/** The log lines of the bass and rearranging algorithms, in one place so that every line of this
    family reaches the shared log the same way. Safe to call from any request thread. */
class BassAlgorithmLog
{
public:
    BassAlgorithmLog() = delete;

    /** A diagnostic line, written only at the debug level. */
    static void debug (const juce::String& message);

    /** A line that is always written. */
    static void info (const juce::String& message);
};

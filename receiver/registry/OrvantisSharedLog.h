#pragma once

#include <juce_core/juce_core.h>

/** The log writer of the registry code and of the receiver plug-in.

    Appends one line per call to the shared "Orvantis.log" that every plug-in process of the suite
    writes, in the same line format as the main plug-in's logger, with no level filter and no
    file header. Each line is a single append-mode write, so lines from several processes never
    split or overwrite each other. Not for the audio thread: it opens and writes a file. */
class OrvantisSharedLog
{
public:
    /** Appends "hh:mm:ss.mmm [level] message". Never fails towards the caller. */
    static void append (const juce::String& level, const juce::String& message);

    /** The process-wide lock that serialises `append`. */
    static juce::CriticalSection& getLock();

    /** The log file `append` writes: "orvantis/logs/Orvantis.log" in the user's application-data
        folder, or in a private temporary folder when that cannot be created. */
    static juce::File getLogFile();

private:
    OrvantisSharedLog() = delete;
};

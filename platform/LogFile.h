#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** Appends `text` to the file in a single write on a descriptor opened for appending, so lines
    written by several processes at once never overwrite or split each other. Creates the file
    (mode 0600) when it is missing. Returns false when nothing could be written. */
bool appendToFile (const juce::File& file, const juce::String& text);

/** One line of the shared log: "hh:mm:ss.mmm [LEVEL] message" and a line feed, at the local
    time `when`. */
juce::String formatLogLine (const juce::String& level, const juce::String& message, juce::Time when);
} // namespace orvantis::platform

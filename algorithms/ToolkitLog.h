#pragma once

#include <juce_core/juce_core.h>

namespace MidiAlgorithms::ToolkitLog
{
/** Writes a debug line of the toolkit to the shared log (written only at debug level). */
void debug (const juce::String& message);

/** Writes an information line of the toolkit to the shared log (always written). */
void info (const juce::String& message);
} // namespace MidiAlgorithms::ToolkitLog

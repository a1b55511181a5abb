#include "algorithms/ToolkitLog.h"

namespace MidiAlgorithms::ToolkitLog
{
void debug (const juce::String& message)
{
    // Routed to the process-wide logger once it is part of the build.
    juce::ignoreUnused (message);
}

void info (const juce::String& message)
{
    juce::ignoreUnused (message);
}
} // namespace MidiAlgorithms::ToolkitLog

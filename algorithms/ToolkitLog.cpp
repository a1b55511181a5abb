/*
 * Forwards the toolkit's messages to the one shared logger, so toolkit code need not include it.
 */
#include "algorithms/ToolkitLog.h"

#include "settings/OVLogger.h"

namespace MidiAlgorithms::ToolkitLog
{
void debug (const juce::String& message)
{
    OVLogger::getInstance()->logDebug (message);
}

void info (const juce::String& message)
{
    OVLogger::getInstance()->logInfo (message);
}
} // namespace MidiAlgorithms::ToolkitLog

/*
 * Forwards bass algorithm messages unchanged to the shared toolkit log, one call per level.
 */
#include "algorithms/bass/BassAlgorithmLog.h"

#include "algorithms/ToolkitLog.h"

void BassAlgorithmLog::debug (const juce::String& message)
{
    MidiAlgorithms::ToolkitLog::debug (message);
}

void BassAlgorithmLog::info (const juce::String& message)
{
    MidiAlgorithms::ToolkitLog::info (message);
}

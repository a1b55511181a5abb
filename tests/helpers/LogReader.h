#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::test
{
/** The shared log file of this test process's home. */
juce::File logFile();

/** The log's lines without their time and level prefix. */
juce::StringArray logMessages();

/** True when some log line's message contains `text`. */
bool logContains (const juce::String& text);
} // namespace orvantis::test

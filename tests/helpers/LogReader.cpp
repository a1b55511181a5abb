/*
 * Reads the log file afresh on each call and strips the prefix from its lines, so a search sees
 * message text only. Lines that don't have the prefix are dropped.
 */
#include "helpers/LogReader.h"

namespace orvantis::test
{
juce::File logFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("orvantis")
        .getChildFile ("logs")
        .getChildFile ("Orvantis.log");
}

juce::StringArray logMessages()
{
    juce::StringArray messages;

    for (const auto& line : juce::StringArray::fromLines (logFile().loadFileAsString()))
    {
        // "hh:mm:ss.mmm [LEVEL] message"
        const auto close = line.indexOf ("] ");
        // In "01:02:03.004 [INFO] ready" the bracket closes at index 18, so the message starts at
        // 20.
        if (line.length() > 14 && line[12] == ' ' && line[13] == '[' && close > 0)
            messages.add (line.substring (close + 2));
    }

    return messages;
}

bool logContains (const juce::String& text)
{
    for (const auto& message : logMessages())
        if (message.contains (text))
            return true;
    return false;
}
} // namespace orvantis::test

/*
 * Judges whether a receiver's name carries information, and cuts names and uuids to display length
 * by handing them to OutsideText.
 */
#include "ui/generations/ReceiverNaming.h"

#include "ui/widgets/OutsideText.h"

#include <regex>

bool ReceiverNaming::isGenericReceiverName (const juce::String& name)
{
    // Static, so the regex is compiled once; "Receiver 12" matches, "Receiver 123" does not.
    static const std::regex kDefaultPattern ("^receiver( [0-9]{1,2})?$",
                                             std::regex::ECMAScript | std::regex::icase);

    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return true;

    return std::regex_match (trimmed.toStdString(), kDefaultPattern);
}

juce::String ReceiverNaming::displayName (const juce::String& name)
{
    return OutsideText::forDisplay (name, maxNameLength);
}

juce::String ReceiverNaming::displayUuid (const juce::String& uuid)
{
    return OutsideText::forDisplay (uuid, maxUuidLength);
}

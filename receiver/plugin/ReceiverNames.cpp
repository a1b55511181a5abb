/*
 * Builds slot names from zero-based slots, recognises default names and derives initials.
 */
#include "receiver/plugin/ReceiverNames.h"

namespace ReceiverNames
{
juce::String forSlot (int slot)
{
    return juce::String (generic) + " " + juce::String (slot + 1);
}

bool isDefaultName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty() || trimmed == disconnected)
        return true;

    // Case is ignored and each "?" takes any one character: "receiver 12" and "Receiver AB" are
    // default names, "Receiver 123" is not.
    for (const auto* pattern : { "Receiver", "Receiver ?", "Receiver ??" })
        if (trimmed.matchesWildcard (pattern, true))
            return true;

    return false;
}

// Takes the first two letters, skipping other characters: "808 Bass" gives "BA". Without letters
// the first two characters serve, so "808" gives "80".
juce::String initialsOf (const juce::String& name)
{
    const auto trimmed = name.trim();
    juce::String letters;

    for (auto c : trimmed)
    {
        if (juce::CharacterFunctions::isLetter (c))
            letters += juce::String::charToString (c);
        if (letters.length() == 2)
            break;
    }

    return (letters.isNotEmpty() ? letters : trimmed.substring (0, 2)).toUpperCase();
}
} // namespace ReceiverNames

#pragma once

#include <juce_core/juce_core.h>

/** The names a receiver gives itself, and what the editor shows of a name. */
namespace ReceiverNames
{
/** The name of a receiver that holds no slot. */
constexpr const char* disconnected = "Disconnected";

/** The word of the names a receiver gives itself. */
constexpr const char* generic = "Receiver";

/** "Receiver " and the slot's number counted from 1: the name of a receiver without a name of
    its own, in its editor, its slot and its saved state alike. */
juce::String forSlot (int slot);

/** True for the names a receiver gives itself: empty after trimming, "Receiver", "Receiver ?"
    or "Receiver ??" in any letter case ("?" being one character), or exactly "Disconnected". */
bool isDefaultName (const juce::String& name);

/** The first two letters of the trimmed name, upper-cased; its first two characters when it
    holds no letter. */
juce::String initialsOf (const juce::String& name);
} // namespace ReceiverNames

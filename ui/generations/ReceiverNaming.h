#pragma once

#include <juce_core/juce_core.h>

/** How the panel shows a receiver's name: one rule for the group headers and the routing chips. */
struct ReceiverNaming
{
    ReceiverNaming() = delete;

    /** True for a name that says nothing of its own: after trimming it is empty, "Receiver", or
        "Receiver" with one blank and one or two digits, in any letter case ("receiver 3",
        "RECEIVER 12"). Those are the names receivers give themselves before the user names
        them; the panel shows the slot number instead. */
    static bool isGenericReceiverName (const juce::String& name);

    /** A receiver's name from shared memory as the window shows it: control characters
        stripped, trimmed, at most 31 characters. */
    static juce::String displayName (const juce::String& name);

    /** A receiver's uuid from shared memory as the window shows or compares it: control
        characters stripped, trimmed, at most 39 characters. */
    static juce::String displayUuid (const juce::String& uuid);

    static constexpr int maxNameLength = 31;
    static constexpr int maxUuidLength = 39;
};

#pragma once

#include <juce_core/juce_core.h>

/** The lines an empty piano roll shows: one is picked for each roll when it is built. */
struct EmptyStateQuips
{
    /** The light-hearted lines. */
    static const juce::StringArray& quips();

    /** The lines that invite the user to write to us, each ending in the contact address. */
    static const juce::StringArray& contactLines();

    /** One line: with `random`'s next float below 0.1 a contact line, else a quip, the line
        being its next integer below the list's size. */
    static juce::String pick (juce::Random& random);
};

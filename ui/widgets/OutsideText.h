#pragma once

#include <juce_core/juce_core.h>

/** Text that reaches the window from outside the plug-in (a receiver's name from the shared
    registry) is shown only in this form. */
struct OutsideText
{
    /** `text` without control characters (C0, DEL and C1), trimmed, cut to `maxLength`
        characters. */
    static juce::String forDisplay (const juce::String& text, int maxLength);
};

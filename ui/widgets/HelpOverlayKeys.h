#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The key both help overlays close on. */
struct HelpOverlayKeys
{
    /** Escape with none of shift, control, option and command held. */
    static bool isPlainEscape (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();
        return key.getKeyCode() == juce::KeyPress::escapeKey
               && ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown());
    }
};

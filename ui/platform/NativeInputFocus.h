#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window system's keyboard focus for a plug-in window that a host embeds in its own window.
    The framework asks for it only when its window is clicked and gives it back to no one; a host's
    window manager also focuses the host's window for the same click, so the embedded window may
    end up without it. These calls take it for the embedded window and hand it back to the host's
    window, as a window manager would. They do nothing on systems other than Linux. */
class NativeInputFocus
{
public:
    /** Gives the keyboard focus to the peer's window unless it has it already. */
    static void take (juce::ComponentPeer&);

    /** Asks the host's top-level window to take the keyboard focus back when the peer's window
        has it. */
    static void giveBack (juce::ComponentPeer&);

    /** Whether the keyboard focus is on another window of the host's top-level window that holds
        the peer's window (where the host's window manager puts it for a click). */
    static bool isWithHostWindow (juce::ComponentPeer&);
};

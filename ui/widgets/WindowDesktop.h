#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bundle's desktop made at plug-in load, on the message thread. JUCE makes it when the first
    window of the bundle shows its first control otherwise, and on Linux making it asks a child
    process for the desktop theme (whether dark mode is on) and waits for its answer: a fork, an
    exec and a wait on the way from the host's request to the window's first paint. */
class WindowDesktop
{
public:
    WindowDesktop();

private:
    static void make();
};

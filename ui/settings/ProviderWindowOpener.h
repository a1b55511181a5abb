#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Opens the window that edits the language-model providers for the settings window `owner`,
    and returns it (the settings window deletes it when it closes itself); `onClosed` runs when
    the user closes it. Null while there is no such window to open. */
juce::DocumentWindow* openProviderWindow (juce::Component& owner, std::function<void()> onClosed);

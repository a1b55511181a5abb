#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "Settings" window as the master panel opens it, until its tabs are built: a 500 x 500
    document window with a close button and a short caption. Its close button calls onClose and
    deletes the window; the panel that opened it observes it through a safe pointer and closes
    it when the panel goes. */
class SettingsWindowPlaceholder : public juce::DocumentWindow
{
public:
    explicit SettingsWindowPlaceholder (juce::Component& opener);
    ~SettingsWindowPlaceholder() override;

    std::function<void()> onClose;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindowPlaceholder)
};

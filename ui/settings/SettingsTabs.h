#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The settings window's tab strip along its left edge. Picking a page brings the window to
    the front with keyboard focus. */
class SettingsTabs : public juce::TabbedComponent
{
public:
    SettingsTabs();
    ~SettingsTabs() override;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTabs)
};

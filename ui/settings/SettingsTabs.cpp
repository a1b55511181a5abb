/*
 * Raises the enclosing settings window on a tab change; without one, as during construction,
 * nothing happens.
 */
#include "ui/settings/SettingsTabs.h"

#include "ui/settings/SettingsWindow.h"

SettingsTabs::SettingsTabs() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtLeft) {}

SettingsTabs::~SettingsTabs() = default;

void SettingsTabs::currentTabChanged (int, const juce::String&)
{
    if (auto* window = findParentComponentOfClass<SettingsWindow>())
        window->toFront (true);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The settings window's small pill switch. A click flips it only when an owner listens; owners
    that show a stored value set `isOn` and repaint, which calls nobody. */
class SettingsToggle : public juce::Component, public juce::SettableTooltipClient
{
public:
    SettingsToggle();
    ~SettingsToggle() override;

    /** Gets the new state after a click; without it a click changes nothing. */
    std::function<void (bool)> onToggle;

    bool isOn = false;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsToggle)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An on/off pill switch that flips on the press. A disabled switch ignores presses. */
class ToggleSwitch : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    ToggleSwitch();
    ~ToggleSwitch() override;

    /** Receives the new state after a press. */
    std::function<void (bool)> onToggle;

    /** Sets the state without calling onToggle (owners restore a stored state this way). */
    void setOn (bool shouldBeOn);
    bool getOn() const noexcept { return isOn; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool isOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSwitch)
};

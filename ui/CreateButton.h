#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The round create-from-scratch button. It clicks on a release inside its bounds and shows an
    orange pulsing ring while its overlay is open (`isActive`, set by the owner). */
class CreateButton : public juce::Component,
                     public juce::SettableTooltipClient,
                     private juce::Timer
{
public:
    CreateButton();
    ~CreateButton() override;

    std::function<void()> onClick;

    bool isHovered = false;
    bool isPressed = false;
    bool isActive = false;
    float pulsePhase = 0.0f;
    float pulseDirection = 1.0f;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** One 33 ms tick of the active pulse. */
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the Master's round buttons (record, play/stop, create) share: 60 x 60 pixels, a timer
    that runs for the button's whole life, and the hover and press flags their looks follow. */
class RoundMasterButton : public juce::Component,
                          public juce::SettableTooltipClient,
                          protected juce::Timer
{
public:
    ~RoundMasterButton() override;

    bool isHovered = false;
    bool isPressed = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** One tick of the button's timer. */
    void timerCallback() override = 0;

protected:
    explicit RoundMasterButton (int timerIntervalMs);

    /** Called after a release inside the bounds (whole pixels, relative to the button). */
    virtual void releasedInside() {}

private:
    JUCE_DECLARE_NON_COPYABLE (RoundMasterButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The six-dot handle that starts a drag out of the window once the mouse has moved more
    than 5 pixels from the press (once per press). */
class DragHandleButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    DragHandleButton() = default;
    ~DragHandleButton() override;

    std::function<void()> onDragStart;
    bool isHovered = false;
    bool isPressed = false;
    bool dragStarted = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragHandleButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The large blue main-action button ("Generate" and the like). It clicks on a release inside its
    bounds, and only while it and its parents are enabled. */
class PrimaryButton : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    explicit PrimaryButton (const juce::String& text);
    ~PrimaryButton() override;

    std::function<void()> onClick;

    /** Replaces the caption and repaints. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    bool isHoveredNow() const noexcept { return isHovered; }
    bool isPressedNow() const noexcept { return isPressed; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;

protected:
    juce::String text;
    bool isHovered = false;
    bool isPressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrimaryButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small square button showing an icon on a dark face; it acts on the mouse press. A double
    click arrives as two clicks followed by the double click. */
class IconButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    IconButton() = default;
    ~IconButton() override;

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    juce::Image icon;
    bool isHovered = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    /** Draws the icon over the face. */
    virtual void paintIcon (juce::Graphics&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

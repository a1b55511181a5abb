#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The ChordFit tab's small square load button: an icon on a dark rounded face that lightens
    under the mouse. It acts on the press. */
class ChordFitIconButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    ChordFitIconButton();
    ~ChordFitIconButton() override;

    std::function<void()> onClick;
    juce::Image icon; ///< drawn fitted inside a 4-pixel margin; none when invalid
    bool hovered = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordFitIconButton)
};

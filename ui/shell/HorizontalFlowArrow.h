#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small grey arrow at the master panel's right edge, level with the shown tab's Generate
    button, pointing at the results. */
class HorizontalFlowArrow : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    HorizontalFlowArrow();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalFlowArrow)
};

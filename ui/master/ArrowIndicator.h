#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small grey arrow between the master input and the generation tabs, pointing down: the
    order of work, with a tooltip that spells it out. Not opaque; the parent shows around it. */
class ArrowIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    ArrowIndicator();
    ~ArrowIndicator() override;

    void paint (juce::Graphics& g) override;

    /** The colour of the stem and the head. */
    static constexpr juce::uint32 arrowColour = 0xff808080;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowIndicator)
};

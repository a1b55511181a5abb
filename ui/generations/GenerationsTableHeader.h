#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The column titles above the generation rows, lined up with the rows' cells. The last title
    ends at the header's edge, cut there when the header is too narrow, with its whole text as
    the header's tooltip. */
class GenerationsTableHeader : public juce::Component, public juce::SettableTooltipClient
{
public:
    GenerationsTableHeader() = default;

    /** The Receiver column is shown, and the columns after it move right. */
    bool receiverMode = false;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationsTableHeader)
};

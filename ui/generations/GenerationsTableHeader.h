#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The column titles above the generation rows, lined up with the rows' cells. */
class GenerationsTableHeader : public juce::Component
{
public:
    GenerationsTableHeader() = default;

    /** The Receiver column is shown, and the columns after it move right. */
    bool receiverMode = false;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationsTableHeader)
};

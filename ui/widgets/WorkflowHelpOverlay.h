#pragma once

#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The full-window map of the workflow: three numbered regions (record/input, configure,
    results) with arrows between them. It closes on the close button, any click and Escape, by
    removing itself from its parent; its owner keeps it for the next showing. */
class WorkflowHelpOverlay : public juce::Component
{
public:
    WorkflowHelpOverlay();
    ~WorkflowHelpOverlay() override;

    /** Shows the map over the whole of `topLevel` (the editor). */
    void showOver (juce::Component& topLevel, int masterPanelWidthToUse, int tabAreaTopToUse);

    void close();

    juce::TextButton closeButton { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) };
    int masterPanelWidth = 0;  ///< 0 or less: 55 % of the overlay's width
    int tabAreaTop = 0;        ///< 0 or less: the fixed layout

    /** The three regions for the overlay's current size, in order. */
    std::array<juce::Rectangle<int>, 3> getRegions() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    OrvantisLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkflowHelpOverlay)
};

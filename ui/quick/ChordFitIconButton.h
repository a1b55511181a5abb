#pragma once

#include "ui/views/IconButton.h"

/** The ChordFit tab's small square load button: the icon button with its icon fitted inside a
    4-pixel margin. */
class ChordFitIconButton : public IconButton
{
public:
    ChordFitIconButton();
    ~ChordFitIconButton() override;

protected:
    void paintIcon (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordFitIconButton)
};

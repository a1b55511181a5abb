#pragma once

#include "ui/generations/IconTextButton.h"

/** A delete button: its icon and label, or, while its text reads "Undo?", that word alone in red. */
class TrashButton : public IconTextButton
{
public:
    static constexpr const char* undoText = "Undo?";

    TrashButton (const juce::String& text, const void* pngData, int pngSize);
    ~TrashButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrashButton)
};

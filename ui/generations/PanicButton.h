#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Stop All: a drawn pulse-line icon beside its text. */
class PanicButton : public juce::TextButton
{
public:
    explicit PanicButton (const juce::String& text);
    ~PanicButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanicButton)
};

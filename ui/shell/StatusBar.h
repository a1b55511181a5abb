#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one-line status strip along the bottom of the editor. The owner sets the label's text. */
class StatusBar : public juce::Component
{
public:
    StatusBar();
    ~StatusBar() override;

    juce::Label& getLabel() noexcept { return label; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBar)
};

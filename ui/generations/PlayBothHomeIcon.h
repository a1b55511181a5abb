#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The house beside the +Master switch, orange while the switch is on. */
class PlayBothHomeIcon : public juce::Component
{
public:
    PlayBothHomeIcon();
    ~PlayBothHomeIcon() override;

    /** Asked at every paint whether the house is lit. */
    std::function<bool()> isActive;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayBothHomeIcon)
};

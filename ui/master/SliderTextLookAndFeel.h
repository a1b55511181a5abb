#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's own look with one change: a slider's value text sits at the right of its
    text box instead of the middle, so a column of sliders lines its numbers up. The master
    panel gives it to its transcription sliders. */
class SliderTextLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SliderTextLookAndFeel() = default;
    ~SliderTextLookAndFeel() override;

    /** The framework's text box for the slider, with every setting it makes, right-aligned. */
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderTextLookAndFeel)
};

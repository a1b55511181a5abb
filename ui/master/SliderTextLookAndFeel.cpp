/*
 * Lets the base class build a slider's text box, then changes only its justification, so the rest
 * of the framework's setup is kept.
 */
#include "ui/master/SliderTextLookAndFeel.h"

SliderTextLookAndFeel::~SliderTextLookAndFeel() = default;

juce::Label* SliderTextLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);

    if (label->getJustificationType() != juce::Justification::centredRight)
    {
        label->setJustificationType (juce::Justification::centredRight);
        label->repaint();
    }

    return label;
}

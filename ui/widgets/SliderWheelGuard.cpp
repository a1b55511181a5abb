#include "ui/widgets/SliderWheelGuard.h"

SliderWheelGuard::SliderWheelGuard (juce::Component& pageToGuard) : page (pageToGuard)
{
    page.addMouseListener (this, true);
}

SliderWheelGuard::~SliderWheelGuard()
{
    page.removeMouseListener (this);
}

juce::Slider* SliderWheelGuard::sliderOf (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* slider = dynamic_cast<juce::Slider*> (component))
        return slider;
    // The slider's own text box.
    return component->findParentComponentOfClass<juce::Slider>();
}

void SliderWheelGuard::mouseEnter (const juce::MouseEvent& event)
{
    // The pointer reaches a slider before any wheel turn does (the framework sends the enter
    // first, also when the page scrolled a slider under a resting pointer).
    auto* slider = sliderOf (event.eventComponent);
    if (slider == nullptr || slider == armed.getComponent())
        return;

    disarm();
    slider->setScrollWheelEnabled (false);
}

void SliderWheelGuard::mouseExit (const juce::MouseEvent& event)
{
    auto* slider = armed.getComponent();
    if (slider == nullptr || sliderOf (event.eventComponent) != slider)
        return;

    // Moving between the slider and its text box stays over the slider.
    if (! slider->getLocalBounds().contains (event.getEventRelativeTo (slider).getPosition()))
        disarm();
}

void SliderWheelGuard::mouseDown (const juce::MouseEvent& event)
{
    arm (sliderOf (event.eventComponent));
}

void SliderWheelGuard::mouseDrag (const juce::MouseEvent& event)
{
    arm (sliderOf (event.eventComponent));
}

void SliderWheelGuard::arm (juce::Slider* slider)
{
    if (slider == nullptr || slider == armed.getComponent())
        return;

    disarm();
    armed = slider;
    slider->setScrollWheelEnabled (true);
}

void SliderWheelGuard::disarm()
{
    if (auto* slider = armed.getComponent())
        slider->setScrollWheelEnabled (false);
    armed = nullptr;
}

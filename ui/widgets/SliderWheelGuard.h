#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the mouse wheel for a scrolling page: a slider anywhere inside the watched component
    takes the wheel only while the pointer is over it and it has been clicked or dragged since
    the pointer arrived; otherwise the wheel passes it by to the viewport around it, which
    scrolls. A turn that sweeps over a slider while the page scrolls leaves the slider alone.

    It listens to every component inside the watched one, so sliders added later (a card's
    parameters, a page built on demand) are covered as well. Message thread only; the watched
    component outlives the guard. */
class SliderWheelGuard : private juce::MouseListener
{
public:
    explicit SliderWheelGuard (juce::Component& pageToGuard);
    ~SliderWheelGuard() override;

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    static juce::Slider* sliderOf (juce::Component* component);
    void arm (juce::Slider* slider);
    void disarm();

    juce::Component& page;
    juce::Component::SafePointer<juce::Slider> armed; ///< the slider that has the wheel, if any

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWheelGuard)
};

/*
 * Draws the button and advances its pulse: a timer tick moves the phase, and the repaint it asks
 * for draws the ring from it.
 */
#include "ui/widgets/CreateButton.h"

#include "ui/widgets/RoundButtonLook.h"

CreateButton::CreateButton() : RoundMasterButton (33) {}

CreateButton::~CreateButton() = default;

void CreateButton::releasedInside()
{
    if (onClick)
        onClick();
}

void CreateButton::timerCallback()
{
    // An idle tick leaves the phase as it is and saves the repaint.
    if (! isActive)
        return;

    RoundButtonLook::advancePulse (pulsePhase, pulseDirection);
    repaint();
}

void CreateButton::paint (juce::Graphics& g)
{
    const auto disc = RoundButtonLook::discFor (getWidth(), getHeight(), isPressed);
    RoundButtonLook::paintGreyDisc (g, disc, isHovered, isPressed);

    if (isActive)
        RoundButtonLook::paintPulseRing (g, disc, pulsePhase);

    g.setColour (juce::Colour (isActive ? 0xffff8c00 : 0xffffffff));
    g.setFont (juce::Font (22.0f));
    // juce::String expects plain char literals to be ASCII, hence the UTF-8 wrapper.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\xa6")), getLocalBounds(), juce::Justification::centred, true);
}

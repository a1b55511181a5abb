/*
 * Draws a round button and tracks the mouse itself. The mouse handlers set the hover and press
 * flags and ask for a repaint, and paint picks the look from them. A timer that runs from
 * construction to destruction moves the pulse while isActive is set.
 */
#include "ui/CreateButton.h"

#include "ui/RoundButtonLook.h"

CreateButton::CreateButton()
{
    setSize (60, 60);
    startTimer (33);
}

CreateButton::~CreateButton()
{
    stopTimer();
}

void CreateButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void CreateButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void CreateButton::mouseDown (const juce::MouseEvent&)
{
    isPressed = true;
    repaint();
}

void CreateButton::mouseUp (const juce::MouseEvent& event)
{
    isPressed = false;
    repaint();

    const auto position = event.getPosition();
    // JUCE sends the release to the component that was pressed, even when the pointer has left it,
    // so the position is tested: at a width of 60, x from 0 to 59 counts. The callback comes last,
    // after the pressed state is cleared.
    if (position.x >= 0 && position.x < getWidth() && position.y >= 0 && position.y < getHeight() && onClick)
        onClick();
}

void CreateButton::timerCallback()
{
    // The timer keeps ticking while inactive, but the phase stands still and no repaint is
    // requested, so the next pulse goes on from where the last one stopped.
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
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\xa6")), getLocalBounds(), juce::Justification::centred, true);
}

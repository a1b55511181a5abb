/*
 * Tracks hover and press for the round buttons and runs their timer. The derived class supplies
 * the tick and the painting, and acts on a click by overriding releasedInside.
 */
#include "ui/widgets/RoundMasterButton.h"

RoundMasterButton::RoundMasterButton (int timerIntervalMs)
{
    setSize (60, 60);
    startTimer (timerIntervalMs);
}

RoundMasterButton::~RoundMasterButton()
{
    stopTimer();
}

void RoundMasterButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void RoundMasterButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void RoundMasterButton::mouseDown (const juce::MouseEvent&)
{
    isPressed = true;
    repaint();
}

void RoundMasterButton::mouseUp (const juce::MouseEvent& event)
{
    // The press flag is cleared before releasedInside, so an override already sees the button as
    // released.
    isPressed = false;
    repaint();

    const auto position = event.getPosition();
    if (position.x >= 0 && position.x < getWidth() && position.y >= 0 && position.y < getHeight())
        releasedInside();
}

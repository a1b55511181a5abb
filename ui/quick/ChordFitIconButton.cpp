/*
 * Draws an icon button whose face follows a hover flag, set and cleared by the mouse events, and
 * runs the owner's callback on mouse-down.
 */
#include "ui/quick/ChordFitIconButton.h"

ChordFitIconButton::ChordFitIconButton() = default;

ChordFitIconButton::~ChordFitIconButton() = default;

void ChordFitIconButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ChordFitIconButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ChordFitIconButton::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function would throw, so a button without a callback ignores the
    // press.
    if (onClick)
        onClick();
}

void ChordFitIconButton::paint (juce::Graphics& g)
{
    // Half a pixel inward keeps the one-pixel outline inside the bounds.
    const auto face = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (hovered ? 0xff353535 : 0xff2a2a2a));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (face, 4.0f, 1.0f);

    if (icon.isValid())
        g.drawImage (icon, getLocalBounds().reduced (4).toFloat(), juce::RectanglePlacement::centred);
}

/*
 * Keeps a caption and the hover and press flags, and hands them to the theme's drawPrimaryButton
 * for painting. The mouse handlers change a flag and repaint; the release also decides whether the
 * press was a click.
 */
#include "ui/widgets/PrimaryButton.h"

#include "ui/widgets/OrvantisLookAndFeel.h"

PrimaryButton::PrimaryButton (const juce::String& t) : text (t) {}

PrimaryButton::~PrimaryButton() = default;

void PrimaryButton::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void PrimaryButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void PrimaryButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void PrimaryButton::mouseDown (const juce::MouseEvent&)
{
    isPressed = true;
    repaint();
}

void PrimaryButton::mouseUp (const juce::MouseEvent& event)
{
    isPressed = false;
    repaint();

    const auto position = event.getPosition();
    const auto inside = position.x >= 0 && position.x < getWidth() && position.y >= 0 && position.y < getHeight();
    // Enablement is read at the release, so a button disabled during the press doesn't click. The
    // callback runs last, when the pressed look is already cleared.
    if (isEnabled() && inside && onClick)
        onClick();
}

void PrimaryButton::enablementChanged()
{
    repaint();
}

void PrimaryButton::paint (juce::Graphics& g)
{
    OrvantisLookAndFeel::drawPrimaryButton (g, getLocalBounds().toFloat(), text, isEnabled(), isHovered, isPressed);
}

/*
 * Paints a rounded face with an icon on top, lightens or restores it as the mouse enters and
 * leaves, and passes presses and double clicks to the owner's callbacks.
 */
#include "ui/views/IconButton.h"

#include "ui/widgets/OrvantisLookAndFeel.h"

IconButton::~IconButton() = default;

void IconButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void IconButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void IconButton::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (onClick)
        onClick();
}

void IconButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void IconButton::paint (juce::Graphics& g)
{
    using Palette = OrvantisLookAndFeel::Palette;
    const auto face = OrvantisLookAndFeel::reducedByHalfPixel (getLocalBounds().toFloat());

    g.setColour (juce::Colour (isHovered ? Palette::controlFaceHovered : Palette::controlFace));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (juce::Colour (Palette::smallOutline));
    g.drawRoundedRectangle (face, 4.0f, 1.0f);
    paintIcon (g);
}

void IconButton::paintIcon (juce::Graphics& g)
{
    // A 24-pixel button gives the icon 19 pixels, with 2 free at the left and top and 3 at the
    // right and bottom; the image keeps its proportions.
    if (icon.isValid())
        g.drawImageWithin (icon, 2, 2, getWidth() - 5, getHeight() - 5, juce::RectanglePlacement::centred);
}

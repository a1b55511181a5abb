/*
 * Paints a dotted handle whose hover and press flags choose its face colour, and calls onDragStart
 * at the first movement past the threshold, ignoring further movement until the next press.
 */
#include "ui/views/DragHandleButton.h"

#include "ui/widgets/OrvantisLookAndFeel.h"

namespace
{
constexpr int dragThresholdPixels = 5;
}

DragHandleButton::~DragHandleButton() = default;

void DragHandleButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void DragHandleButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void DragHandleButton::mouseDown (const juce::MouseEvent&)
{
    isPressed = true;
    // Cleared here as well as on release, so a press can start a drag even if the last release
    // never arrived.
    dragStarted = false;
    repaint();
}

void DragHandleButton::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStarted || ! onDragStart)
        return;

    // The distance is rounded before the test: 5.4 pixels count as 5 and start nothing, 5.6 count
    // as 6 and do.
    if (juce::roundToInt (event.getPosition().toFloat().getDistanceFrom (event.getMouseDownPosition().toFloat())) > dragThresholdPixels)
    {
        // Set before the call, so drag events arriving while the callback runs can't start a
        // second drag.
        dragStarted = true;
        onDragStart();
    }
}

void DragHandleButton::mouseUp (const juce::MouseEvent&)
{
    isPressed = false;
    dragStarted = false;
    repaint();
}

void DragHandleButton::paint (juce::Graphics& g)
{
    using Palette = OrvantisLookAndFeel::Palette;
    const auto face = OrvantisLookAndFeel::reducedByHalfPixel (getLocalBounds().toFloat());

    const auto fill = isPressed ? Palette::accent : (isHovered ? Palette::controlFaceHovered : Palette::controlFace);
    g.setColour (juce::Colour (fill));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (juce::Colour (Palette::smallOutline));
    g.drawRoundedRectangle (face, 4.0f, 1.0f);

    g.setColour (juce::Colour (Palette::statusText));
    const auto centreX = getWidth() / 2.0f;
    const auto centreY = getHeight() / 2.0f;
    // Two columns by three rows around the centre; the 2 subtracted is the dot's radius, as
    // fillEllipse takes the top-left corner.
    for (const auto dx : { -3.0f, 3.0f })
        for (const auto dy : { -6.0f, 0.0f, 6.0f })
            g.fillEllipse (centreX + dx - 2.0f, centreY + dy - 2.0f, 4.0f, 4.0f);
}

/*
 * Sorts a press into a click or a drag: once dragStarted is set, later moves are swallowed and the
 * release does not reach the base class.
 */
#include "ui/generations/DraggableIconTextButton.h"

DraggableIconTextButton::DraggableIconTextButton (const juce::String& text, const void* pngData, int pngSize)
    : IconTextButton (text, pngData, pngSize)
{
}

DraggableIconTextButton::~DraggableIconTextButton() = default;

void DraggableIconTextButton::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted)
        return;

    if (onDragStart != nullptr && juce::roundToInt (e.getMouseDownPosition().toFloat().getDistanceFrom (e.position)) > 5)
    {
        // Set before the callback, so a mouse move handled while onDragStart runs cannot start a
        // second drag.
        dragStarted = true;
        onDragStart();
        return;
    }

    IconTextButton::mouseDrag (e);
}

void DraggableIconTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (! dragStarted)
    {
        IconTextButton::mouseUp (e);
        return;
    }

    // The press became a drag: back to the normal look without firing the click.
    dragStarted = false;
    setState (juce::Button::buttonNormal);
    repaint();
}

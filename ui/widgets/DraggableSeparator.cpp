/*
 * Turns a drag into signed steps along one axis. mouseDown stores the starting coordinate, then
 * each mouseDrag reports the difference from the stored one and replaces it: a press at 3 dragged
 * to 10 and then 8 reports 7 and -2.
 */
#include "ui/widgets/DraggableSeparator.h"

DraggableSeparator::DraggableSeparator (Orientation o) : orientation (o)
{
    setMouseCursor (orientation == Orientation::vertical ? juce::MouseCursor::LeftRightResizeCursor
                                                         : juce::MouseCursor::UpDownResizeCursor);
}

DraggableSeparator::~DraggableSeparator() = default;

int DraggableSeparator::coordinateOf (const juce::MouseEvent& event) const
{
    return orientation == Orientation::vertical ? event.getPosition().x : event.getPosition().y;
}

void DraggableSeparator::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void DraggableSeparator::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void DraggableSeparator::mouseDown (const juce::MouseEvent& event)
{
    lastDragPosition = coordinateOf (event);
}

void DraggableSeparator::mouseDrag (const juce::MouseEvent& event)
{
    const auto position = coordinateOf (event);
    if (onDrag)
        onDrag (position - lastDragPosition);
    // Keeps the coordinate read before onDrag ran, even if the callback moved the bar. It is
    // stored without a callback too, so one set during a drag gets no jump.
    lastDragPosition = position;
}

void DraggableSeparator::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (hovered ? 0xff808080 : 0xff3a3a3a));
}

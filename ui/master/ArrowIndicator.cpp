/*
 * Paints a 2 pixel stem and a triangle around the centre: at 20 by 20 the stem spans y 2 to 10 and
 * the tip is at 18.
 */
#include "ui/master/ArrowIndicator.h"

ArrowIndicator::ArrowIndicator()
{
    setOpaque (false);
}

ArrowIndicator::~ArrowIndicator() = default;

void ArrowIndicator::paint (juce::Graphics& g)
{
    const auto cx = getWidth() / 2;
    const auto cy = getHeight() / 2;

    g.setColour (juce::Colour (arrowColour));
    g.fillRect (cx - 1, cy - 8, 2, 8);

    juce::Path head;
    head.addTriangle ((float) (cx - 6), (float) cy, (float) (cx + 6), (float) cy, (float) cx, (float) (cy + 8));
    g.fillPath (head);
}

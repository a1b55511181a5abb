/*
 * Paints a grey arrow pointing right, its shaft stretching with the component's width, and gives
 * it a tooltip.
 */
#include "ui/shell/HorizontalFlowArrow.h"

HorizontalFlowArrow::HorizontalFlowArrow()
{
    setTooltip ("Generated variations appear in the right panel");
}

void HorizontalFlowArrow::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto m = (float) (getHeight() / 2);

    g.setColour (juce::Colour (0xff808080));
    // At width 32 the shaft spans 2 to 18, overlapping the head, which starts at 16.
    g.fillRect (juce::Rectangle<float> (2.0f, m - 1.0f, w - 16.0f, 3.0f));

    juce::Path head;
    head.addTriangle (w - 16.0f, m - 8.0f, w - 16.0f, m + 8.0f, w - 2.0f, m);
    g.fillPath (head);
}

/*
 * Builds a house outline from fractions of the given area, so it scales with its box, and strokes
 * it in one colour.
 */
#include "ui/widgets/HouseIcon.h"

juce::Path HouseIcon::createPath (juce::Rectangle<float> area)
{
    const auto x0 = area.getX() + 4.0f;
    const auto y0 = area.getY() + 4.0f;
    // An area under 8 pixels wide or high collapses to zero size and never turns negative.
    const auto w = juce::jmax (area.getWidth() - 8.0f, 0.0f);
    const auto h = juce::jmax (area.getHeight() - 8.0f, 0.0f);
    const auto cx = x0 + w / 2.0f;
    // For a 24 x 24 area at the origin, w and h are 16, the eaves lie at 11.2 and the floor at 20.
    const auto eave = y0 + 0.45f * h;
    const auto bottom = y0 + h;

    juce::Path path;
    path.startNewSubPath (cx - 0.48f * w, eave);
    path.lineTo (cx, y0);
    path.lineTo (cx + 0.48f * w, eave);

    path.startNewSubPath (cx - 0.38f * w, eave);
    path.lineTo (cx - 0.38f * w, bottom);
    path.lineTo (cx + 0.38f * w, bottom);
    path.lineTo (cx + 0.38f * w, eave);

    path.startNewSubPath (cx - 0.13f * w, bottom);
    path.lineTo (cx - 0.13f * w, bottom - 0.34f * h);
    path.lineTo (cx + 0.13f * w, bottom - 0.34f * h);
    path.lineTo (cx + 0.13f * w, bottom);
    return path;
}

void HouseIcon::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth)
{
    if (g.getClipBounds().isEmpty())
        return;

    g.setColour (colour);
    g.strokePath (createPath (area), juce::PathStrokeType (strokeWidth));
}

/*
 * Paints a rounded box with a star and swaps their colours with the active flag: dark box and gold
 * star when off, gold box and black star when on.
 */
#include "ui/generations/FilterFavoritesButton.h"

namespace
{
const juce::Colour gold { 0xffffd700 };
}

FilterFavoritesButton::FilterFavoritesButton() = default;
FilterFavoritesButton::~FilterFavoritesButton() = default;

void FilterFavoritesButton::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    repaint();
}

void FilterFavoritesButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    // Pressed is tested before highlighted, so it wins when both are set.
    auto fill = active ? gold : juce::Colour (0xff2a2a2a);
    if (down)
        fill = active ? gold.darker (0.1f) : juce::Colour (0xff2a2a2a).darker (0.15f);
    else if (highlighted)
        fill = active ? gold.brighter (0.1f) : juce::Colour (0xff353535);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (0xff444444));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);

    // A button 24 pixels high gets a star of radius 6 outside and 2.4 inside.
    const auto outer = 0.25f * bounds.getHeight();
    juce::Path star;
    star.addStar (bounds.getCentre(), 5, 0.4f * outer, outer);
    g.setColour (active ? juce::Colours::black : gold);
    g.fillPath (star);
}

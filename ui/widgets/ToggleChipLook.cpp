/*
 * Paints a chip in layers: the face, the "on" colour over it, then the outline. The colours come
 * from the button itself, and the background colour passed in is ignored.
 */
#include "ui/widgets/ToggleChipLook.h"

void ToggleChipLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                                           bool shouldDrawButtonAsDown)
{
    const auto on = button.getToggleState() || shouldDrawButtonAsDown;
    auto face = button.findColour (juce::TextButton::buttonColourId);
    // Hovering brightens only a chip that is neither on nor pressed.
    if (shouldDrawButtonAsHighlighted && ! on)
        face = face.brighter (0.1f);

    // The alpha scales both fills but not the outline, which keeps its full strength on a disabled
    // chip.
    const auto alpha = button.isEnabled() ? 1.0f : 0.5f;
    const auto bounds = reducedByHalfPixel (button.getLocalBounds().toFloat());
    g.setColour (face.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (bounds, 4.0f);
    if (on)
    {
        g.setColour (button.findColour (juce::TextButton::buttonOnColourId).withMultipliedAlpha (alpha));
        g.fillRoundedRectangle (bounds, 4.0f);
    }
    g.setColour (juce::Colour (Palette::outline));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
}

juce::Colour ToggleChipLook::getButtonTextColour (const juce::TextButton& button) const
{
    if (! button.isEnabled())
        return OrvantisLookAndFeel::getButtonTextColour (button);
    // The text follows the toggle state alone, so pressing an "off" chip changes its face but not
    // its text colour.
    return button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
}

/*
 * Draws buttons in the colours set on them, and leaves the rest to OrvantisLookAndFeel. Background
 * and text decide separately, so a button may set just one of the two.
 */
#include "ui/settings/TintedButtonLook.h"

void TintedButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Asks about the button itself; findColour() would also return a default from the
    // look-and-feel.
    if (! button.isColourSpecified (juce::TextButton::buttonColourId))
    {
        OrvantisLookAndFeel::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    auto face = button.findColour (juce::TextButton::buttonColourId);
    // A transparent face stays unpainted even when hovered or pressed, so such a button shows as
    // bare text.
    if (face.isTransparent())
        return;

    // Pressed wins over hovered, and a disabled button is then halved in opacity on top of either.
    if (shouldDrawButtonAsDown)
        face = face.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        face = face.brighter (0.15f);
    if (! button.isEnabled())
        face = face.withMultipliedAlpha (0.5f);

    g.setColour (face);
    g.fillRoundedRectangle (reducedByHalfPixel (button.getLocalBounds().toFloat()), 4.0f);
}

void TintedButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                       bool shouldDrawButtonAsDown)
{
    if (! button.isColourSpecified (juce::TextButton::textColourOffId))
    {
        OrvantisLookAndFeel::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    auto text = button.findColour (juce::TextButton::textColourOffId);
    // Without a face to brighten, the text carries the hover effect.
    if (shouldDrawButtonAsHighlighted && button.findColour (juce::TextButton::buttonColourId).isTransparent())
        text = text.brighter (0.3f);
    if (! button.isEnabled())
        text = text.withMultipliedAlpha (0.5f);

    g.setFont (juce::Font (13.0f));
    g.setColour (text);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (4, 2), juce::Justification::centred, 1);
}

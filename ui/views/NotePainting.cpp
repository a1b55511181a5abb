/*
 * Turns a note's velocity into its bar colours and tints the loop region; shading builds its
 * gradient around middleShade, so both agree on the middle colour.
 */
#include "ui/views/NotePainting.h"

namespace
{
// Each channel is clamped, so 240 plus 30 gives 255 instead of wrapping; the result is opaque
// whatever the alpha of the input.
juce::Colour shifted (juce::Colour colour, int amount)
{
    const auto channel = [amount] (juce::uint8 value) { return (juce::uint8) juce::jlimit (0, 255, (int) value + amount); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()));
}
} // namespace

juce::Colour NotePainting::velocityBlue (float velocity)
{
    return juce::Colour (0xff4a9eff).withMultipliedBrightness (juce::jlimit (0.3f, 1.0f, velocity));
}

juce::Colour NotePainting::middleShade (juce::Colour base, float velocity)
{
    // Velocity must lie within 0 to 1. At 0.5, k is 0.75, so a channel of 200 becomes 150, and
    // shading runs it from 180 down to 120.
    const auto k = 0.5f + 0.5f * velocity;
    return juce::Colour ((juce::uint8) (base.getRed() * k), (juce::uint8) (base.getGreen() * k), (juce::uint8) (base.getBlue() * k));
}

juce::ColourGradient NotePainting::shading (juce::Colour base, float velocity, float top, float bottom)
{
    const auto middle = middleShade (base, velocity);
    juce::ColourGradient gradient (shifted (middle, 30), 0.0f, top, shifted (middle, -30), 0.0f, bottom, false);
    gradient.addColour (0.5, middle);
    return gradient;
}

void NotePainting::fillLoopRegion (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.getWidth() >= 20.0f)
    {
        juce::ColourGradient gradient (juce::Colour (0x47ff8c00), area.getX(), 0.0f, juce::Colour (0x47ff8c00), area.getRight(), 0.0f,
                                       false);
        // Only the alpha varies between the stops, from 0x47 at the edges to 0x03 in the middle.
        gradient.addColour (0.15, juce::Colour (0x08ff8c00));
        gradient.addColour (0.5, juce::Colour (0x03ff8c00));
        gradient.addColour (0.85, juce::Colour (0x08ff8c00));
        g.setGradientFill (gradient);
        g.fillRect (area);
    }
    else if (area.getWidth() > 0.0f)
    {
        g.setColour (juce::Colour (0x26ff8c00));
        g.fillRect (area);
    }
}

/*
 * Paints a chip in two steps, the face first and the text over it. Both take their rectangle from
 * faceOf, so they stay aligned, and nothing is kept between calls.
 */
#include "ui/widgets/ChipPainting.h"

#include "ui/widgets/OrvantisLookAndFeel.h"

juce::Rectangle<float> ChipPainting::faceOf (juce::Rectangle<int> bounds)
{
    // The origin is fixed at 1, 1, so only the size of the bounds counts: 24 x 24 gives a 22 x 22
    // face.
    return { 1.0f, 1.0f, (float) juce::jmax (0, bounds.getWidth() - 2), (float) juce::jmax (0, bounds.getHeight() - 2) };
}

void ChipPainting::paintChip (juce::Graphics& g, juce::Rectangle<int> bounds, bool selected, juce::Colour selectedFill)
{
    const auto face = faceOf (bounds);

    if (selected)
    {
        g.setColour (selectedFill);
        g.fillRoundedRectangle (face, 4.0f);
        return;
    }

    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRoundedRectangle (face, 4.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    // The line is centred on its path: at width 24 the path runs from 1.5 to 22.5, so the line
    // stays inside the face.
    g.drawRoundedRectangle (1.5f, 1.5f, (float) juce::jmax (0, bounds.getWidth() - 3), (float) juce::jmax (0, bounds.getHeight() - 3), 4.0f,
                            1.0f);
}

void ChipPainting::paintChipText (juce::Graphics& g, juce::Component& chip, const juce::String& text, bool selected, float fontHeight)
{
    g.setColour (juce::Colour (selected ? 0xffffffff : 0xffe8e8e8));
    g.setFont (juce::Font (fontHeight, juce::Font::bold));
    OrvantisLookAndFeel::drawTextOf (g, chip, text, faceOf (chip.getLocalBounds()).toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

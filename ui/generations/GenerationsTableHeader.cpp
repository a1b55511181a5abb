/*
 * Paints a row of column titles at fixed positions, then the last title in whatever width remains,
 * and a one-pixel rule along the bottom. The titles from Play onwards hang on a single offset that
 * receiverMode shifts, so a change of that flag shows only at the next paint.
 */
#include "ui/generations/GenerationsTableHeader.h"

#include "ui/widgets/FittedText.h"

void GenerationsTableHeader::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff282828));
    g.setColour (juce::Colour (0xffe0e0e0));
    g.setFont (juce::Font (11.0f));

    const auto h = getHeight();
    const auto c = receiverMode ? 125 : 49;
    const auto title = [&] (const char* text, int x, int w, juce::Justification j) { g.drawText (text, x, 0, w, h, j, true); };

    title ("Sel", 20, 28, juce::Justification::centred);
    if (receiverMode)
        title ("Receiver", 49, 68, juce::Justification::centredLeft);
    title ("Play", c, 28, juce::Justification::centred);
    title ("Drag", c + 31, 35, juce::Justification::centred);
    title ("Preview", c + 69, 120, juce::Justification::centredLeft);
    title ("Del", c + 195, 28, juce::Justification::centred);
    title ("Fav", c + 226, 28, juce::Justification::centred);

    // The name column runs to the header's edge, where it is cut rather than clipped.
    const auto nameX = c + 262;
    // With receiverMode off nameX is 311, so a 400-pixel header leaves 400 - 311 - 4 = 85 pixels.
    // At 315 pixels or less the width is 0, the title is not drawn and counts as cut.
    const auto nameWidth = juce::jlimit (0, 200, getWidth() - nameX - 4);
    const auto cut = nameWidth == 0
        || FittedText::draw (g, "Generation", juce::Rectangle<int> (nameX, 0, nameWidth, h).toFloat(), juce::Justification::centredLeft, 1);
    FittedText::offerWholeText (*this, "Generation", cut);

    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (0xff444444));
        g.fillRect (0, h - 1, getWidth(), 1);
    }
}

#include "ui/generations/GenerationsTableHeader.h"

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
    title ("Generation", c + 262, 200, juce::Justification::centredLeft);

    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (0xff444444));
        g.fillRect (0, h - 1, getWidth(), 1);
    }
}

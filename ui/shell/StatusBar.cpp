#include "ui/shell/StatusBar.h"

StatusBar::StatusBar()
{
    setOpaque (true); // paint() fills the whole strip
    addAndMakeVisible (label);
}

StatusBar::~StatusBar() = default;

void StatusBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillRect (0, 0, getWidth(), 1); // one crisp pixel row along the top edge
}

void StatusBar::resized()
{
    label.setBounds (8, 0, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight()));
}

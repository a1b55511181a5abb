#include "ui/widgets/GenerateTabPlaceholder.h"

GenerateTabPlaceholder::GenerateTabPlaceholder (const juce::String& text) : caption (text)
{
    generateButton.setEnabled (false);
    addAndMakeVisible (generateButton);
}

GenerateTabPlaceholder::~GenerateTabPlaceholder() = default;

void GenerateTabPlaceholder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff808080));
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (caption, getLocalBounds().reduced (12).withTrimmedBottom (44), juce::Justification::centred, 3);
}

void GenerateTabPlaceholder::resized()
{
    // The editor's flow arrow sits at the panel's right edge, level with this button.
    generateButton.setBounds (getLocalBounds().removeFromBottom (44).reduced (10, 6).withTrimmedRight (30));
}

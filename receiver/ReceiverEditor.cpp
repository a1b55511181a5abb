#include "receiver/ReceiverEditor.h"

ReceiverEditor::ReceiverEditor (OrvantisReceiverProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (360, 200);
}

ReceiverEditor::~ReceiverEditor() = default;

void ReceiverEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e24));
    g.setColour (juce::Colours::white);
    g.drawFittedText (processor.getName(), getLocalBounds(), juce::Justification::centred, 1);
}

/*
 * Opens the editor at 900 by 600 and paints the processor's name, centred on a dark background.
 */
#include "ui/PluginEditor.h"

OrvantisAudioProcessorEditor::OrvantisAudioProcessorEditor (OrvantisAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // JUCE expects an editor to have its size by the end of its constructor.
    setSize (900, 600);
}

OrvantisAudioProcessorEditor::~OrvantisAudioProcessorEditor() = default;

void OrvantisAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e24));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawFittedText (processor.getName(), getLocalBounds(), juce::Justification::centred, 1);
}

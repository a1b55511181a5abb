#include "ui/generations/RightPanel.h"

RightPanel::RightPanel (GenerationManager& manager, OrvantisAudioProcessor& processor) : generationsTable (manager, processor)
{
    addAndMakeVisible (generationsTable);
}

RightPanel::~RightPanel() = default;

void RightPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));
    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText ("Generations", 12, 8, juce::jmax (0, getWidth() - 24), 24, juce::Justification::centredLeft, true);
}

void RightPanel::resized()
{
    generationsTable.setBounds (getLocalBounds().withTrimmedTop (40));
}

#include "ui/generations/GenerationsTable.h"

GenerationsTable::GenerationsTable (GenerationManager& manager) : generationManager (manager)
{
    generationManager.addListener (this);
    rebuildRows (false);
}

GenerationsTable::~GenerationsTable()
{
    generationManager.removeListener (this);
}

void GenerationsTable::rebuildRows (bool)
{
    rowNames.clear();
    for (const auto& generation : generationManager.getGenerations())
        rowNames.add (generation.filename.upToLastOccurrenceOf (".mid", false, true));
    repaint();
}

void GenerationsTable::paint (juce::Graphics& g)
{
    g.setFont (juce::Font (13.0f));
    constexpr int rowHeight = 22;

    if (rowNames.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.drawFittedText ("Generated variations appear here", getLocalBounds().reduced (12), juce::Justification::centredTop, 2);
        return;
    }

    for (int i = rowNames.size(); --i >= 0;)
    {
        const auto y = (rowNames.size() - 1 - i) * rowHeight;
        if (y > getHeight())
            break;
        g.setColour (juce::Colour (i == playingRow ? 0xffff8c00 : 0xffe8e8e8));
        g.drawText (rowNames[i], 12, y, getWidth() - 24, rowHeight, juce::Justification::centredLeft, true);
    }
}

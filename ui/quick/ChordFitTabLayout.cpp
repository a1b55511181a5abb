// The ChordFit tab's background and layout.

#include "ui/quick/ChordFitTab.h"

namespace
{
constexpr int margin = 8;
} // namespace

//==============================================================================
void ChordFitTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
}

// Strips are cut from the top of area one after another, so the order of the calls is the order on
// screen, and changing one height moves everything laid out after it.
void ChordFitTab::resized()
{
    auto area = getLocalBounds().reduced (margin);
    const auto w = area.getWidth();

    auto header = area.removeFromTop (22);
    helpButton.setBounds (header.removeFromRight (24));
    header.removeFromRight (4);
    chordSectionLabel.setBounds (header.removeFromLeft (header.getWidth() / 2 - 4));
    header.removeFromLeft (8 + 6);
    melodySectionLabel.setBounds (header);

    area.removeFromTop (2);
    auto inputs = area.removeFromTop (70);
    auto chordColumn = inputs.removeFromLeft (juce::jmin (w, w / 2 - 4));
    inputs.removeFromLeft (8);
    // The column comes in by value, so cutting it up leaves the caller's rectangle alone. The
    // parts use 40 + 2 + 26 = 68 of the 70 px, and the drop zone takes whatever width the two
    // buttons leave.
    const auto layColumn =
        [] (juce::Rectangle<int> column, Thumbnail& thumbnail, ChordFitIconButton& load, juce::TextButton& record, ClickableDropZone& zone)
    {
        thumbnail.setBounds (column.removeFromTop (40));
        column.removeFromTop (2);
        auto row = column.removeFromTop (26);
        load.setBounds (row.removeFromLeft (26));
        row.removeFromLeft (4);
        record.setBounds (row.removeFromLeft (85));
        row.removeFromLeft (4);
        zone.setBounds (row);
    };
    layColumn (chordColumn, chordThumbnail, chordLoadButton, chordRecordButton, chordDropZone);
    layColumn (inputs, melodyThumbnail, melodyLoadButton, melodyRecordButton, melodyDropZone);

    area.removeFromTop (4);
    auto mappingRow = area.removeFromTop (22);
    mappingLabel.setBounds (mappingRow.removeFromLeft (55));
    mappingModeCombo.setBounds (mappingRow.removeFromLeft (110));

    area.removeFromTop (4);
    auto toggleRow = area.removeFromTop (22);
    algoToggle.setBounds (toggleRow.removeFromLeft (36).withSizeKeepingCentre (36, 18));
    toggleRow.removeFromLeft (6);
    algoSectionLabel.setBounds (toggleRow);

    area.removeFromTop (2);
    for (auto* card : algorithmCards)
        card->setVisible (algoSectionExpanded);
    clearSelectionsButton->setVisible (algoSectionExpanded);
    // Collapsed, the cards take no height, so the count and Generate row moves up.
    if (algoSectionExpanded)
    {
        const auto top = area.getY();
        // Four cards to a row, 65 px square at a 69 px pitch: card 5 falls in column 1 of row 1,
        // at x = 8 + 69 = 77.
        for (int i = 0; i < algorithmCards.size(); ++i)
            algorithmCards[i]->setBounds (margin + 69 * (i % 4), top + 69 * (i / 4), 65, 65);
        // 284 is margin + 4 * 69, the x just past the fourth column.
        clearSelectionsButton->setBounds (284, top + 20, 16, 16);
        // Room for two card rows of 69 px; a ninth card would overlap what follows.
        area.removeFromTop (138);
    }

    area.removeFromTop (4);
    auto bottom = area.removeFromTop (36);
    countSelector.setBounds (bottom.removeFromLeft (110));
    bottom.removeFromLeft (8);
    generateButton.setBounds (bottom);
}

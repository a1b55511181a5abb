// The generations panel's background and layout: the header's switch and button rows, which take
// one line or two as the width allows, and the table below them.

#include "ui/generations/RightPanel.h"

//==============================================================================
void RightPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));
    g.setColour (juce::Colour (0xff3a3a3a));
    // The one-pixel border lies inside the bounds, and resized() insets everything by 8 pixels, so
    // no child covers it.
    g.drawRect (getLocalBounds(), 1);
}

// A switch row, a gap and a button row need 32 + 4 + 32 = 68 pixels, and 70 leaves 2 spare. Each
// wrapped row adds 32 + 4 = 36, so 142 is the tallest header. resized() repeats these width limits
// and row heights, so both must change together or rows get cut off.
int RightPanel::getHeaderHeight() const
{
    const auto w = juce::jmax (getWidth() - 16, 0);
    // The test button (50) and its gap (8) come out of the switch row only: with w at 700 the
    // switches fit one line without it, but wrap with it, as t is then 642. The button row keeps
    // the full width.
    const auto t = showsTestControls() ? w - 58 : w;
    const auto oneSwitchRow = t >= 680;
    const auto oneButtonRow = getWidth() - 16 >= 520;
    return (oneSwitchRow ? 70 : 106) + (oneButtonRow ? 0 : 36);
}

namespace
{
/** The next `width` pixels of `cell` (fewer where the cell ends first), `height` high and centred
    on the cell's line: a cell narrower than its parts cuts them, so they never reach into the
    next cell. */
juce::Rectangle<int> takeFromCell (juce::Rectangle<int>& cell, int width, int height)
{
    // removeFromLeft() gives no more than the cell has left, so the part's own width is used
    // below: asking for 36 from a 20 pixel cell yields 20 and empties the cell.
    const auto part = cell.removeFromLeft (width);
    return part.withSizeKeepingCentre (part.getWidth(), height);
}
} // namespace

// The cell comes by value, so cutting it up leaves the caller's row alone. The label takes what
// the toggle and the gap leave: 76 of a 113 pixel cell.
void RightPanel::layoutSwitchCell (juce::Rectangle<int> cell, ReceiverToggle& toggle, juce::Label& label)
{
    toggle.setBounds (takeFromCell (cell, 36, 18));
    cell.removeFromLeft (1);
    label.setBounds (cell.withSizeKeepingCentre (cell.getWidth(), 28));
}

// The parts need 36 + 1 + 50 + 1 + 18 = 106 pixels, which fits the narrowest one-line cell, 680 /
// 6 = 113. In a smaller cell the icon shrinks first.
void RightPanel::layoutPlayBothCell (juce::Rectangle<int> cell)
{
    playBothToggle.setBounds (takeFromCell (cell, 36, 18));
    cell.removeFromLeft (1);
    playBothLabel.setBounds (takeFromCell (cell, 50, 28));
    cell.removeFromLeft (1);
    playBothIcon.setBounds (takeFromCell (cell, 18, 18));
}

void RightPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    const auto w = juce::jmax (getWidth() - 16, 0);
    const auto testControls = showsTestControls();
    const auto t = testControls ? w - 58 : w;
    const auto oneSwitchRow = t >= 680;
    const auto oneButtonRow = getWidth() - 16 >= 520;

    auto header = area.removeFromTop (getHeaderHeight());
    auto switchRow = header.removeFromTop (32);

    testButton.setVisible (testControls);
    if (testControls)
    {
        // Taken from the right before any switch is placed, which leaves exactly t pixels for the
        // cells.
        testButton.setBounds (switchRow.removeFromRight (50));
        switchRow.removeFromRight (8);
    }

    if (oneSwitchRow)
    {
        // Integer division can leave up to 5 pixels unused at the right end.
        const auto cell = t / 6;
        layoutSwitchCell (switchRow.removeFromLeft (cell), receiverToggle, receiverLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), dawSyncToggle, dawSyncLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), liveModeToggle, liveModeLabel);
        layoutPlayBothCell (switchRow.removeFromLeft (cell));
        layoutSwitchCell (switchRow.removeFromLeft (cell), groupBySourceToggle, groupBySourceLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), groupByReceiverToggle, groupByReceiverLabel);
    }
    else
    {
        const auto cell = t / 3;
        layoutSwitchCell (switchRow.removeFromLeft (cell), receiverToggle, receiverLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), dawSyncToggle, dawSyncLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), liveModeToggle, liveModeLabel);
        header.removeFromTop (4);
        auto secondRow = header.removeFromTop (32);
        // The second row uses the same cell width as the first, so the columns line up even when
        // the test button shortens only the first row.
        layoutPlayBothCell (secondRow.removeFromLeft (cell));
        layoutSwitchCell (secondRow.removeFromLeft (cell), groupBySourceToggle, groupBySourceLabel);
        layoutSwitchCell (secondRow.removeFromLeft (cell), groupByReceiverToggle, groupByReceiverLabel);
    }

    header.removeFromTop (4);
    auto buttons = header.removeFromTop (32);
    auto place = [] (juce::Rectangle<int>& row, juce::Component& c, int width)
    {
        c.setBounds (row.removeFromLeft (juce::jmin (width, row.getWidth())));
        row.removeFromLeft (juce::jmin (4, row.getWidth()));
    };

    if (oneButtonRow)
    {
        // The 60 is the favourites button (32) plus seven gaps of 4. Export takes the remainder:
        // at w = 520, b is 65 and Export gets 70.
        const auto b = juce::jmax (50, (w - 60) / 7);
        place (buttons, playSelectedButton, b);
        place (buttons, stopAllButton, b);
        place (buttons, favoritesFilterButton, 32);
        place (buttons, selectAllButton, b);
        place (buttons, deselectAllButton, b);
        place (buttons, deleteAllButton, b);
        place (buttons, deleteSelectedButton, b);
        exportSelectedButton.setBounds (buttons);
    }
    else
    {
        // Here 48 is the favourites button plus four gaps, and Deselect All takes the rounding
        // remainder.
        const auto b = (w - 48) / 4;
        place (buttons, playSelectedButton, b);
        place (buttons, stopAllButton, b);
        place (buttons, favoritesFilterButton, 32);
        place (buttons, selectAllButton, b);
        deselectAllButton.setBounds (buttons);
        header.removeFromTop (4);
        auto second = header.removeFromTop (32);
        const auto b2 = (w - 8) / 3;
        place (second, deleteAllButton, b2);
        place (second, deleteSelectedButton, b2);
        exportSelectedButton.setBounds (second);
    }

    // The hint takes space only while visible, so whoever changes its visibility must call
    // resized() afterwards, as updateReceiverState() does.
    if (logicHintLabel.isVisible())
    {
        area.removeFromTop (juce::jmin (4, area.getHeight()));
        logicHintLabel.setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    }

    area.removeFromTop (juce::jmin (4, area.getHeight()));
    generationsTable.setBounds (area);
}

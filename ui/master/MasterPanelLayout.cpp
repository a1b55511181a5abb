/*
 * Works out in whole pixels where a panel's child components go and which of them show, for its
 * folded and its open state. An open layout runs from visibility to the transport line, the header
 * column on the right, the scale row and then the main area. Sizes are clamped as they are handed
 * out, so a small panel makes parts shrink to zero. The one result that goes back to the caller is
 * the roll height, passed in and corrected by reference.
 */
#include "ui/master/MasterPanelLayout.h"

#include "settings/SettingsManager.h"
#include "ui/master/MasterTransportStrip.h"
#include "ui/master/TranscriptionControls.h"
#include "ui/quick/CreateFromScratchOverlay.h"

namespace
{
// A missing overlay and a hidden one both count as closed.
bool isOpen (const CreateFromScratchOverlay* overlay)
{
    return overlay != nullptr && overlay->isVisible();
}
} // namespace

MasterPanelLayout::MasterPanelLayout (Parts p) : parts (p) {}

// An overlay hidden here stays hidden: layOutExpanded reads its visibility but does not set it, so
// the next open layout shows the tabs unless the caller shows the overlay again.
void MasterPanelLayout::hideForCollapse (CreateFromScratchOverlay* createOverlay)
{
    parts.transport.setFoldingControlsVisible (false);
    for (auto* child : { &parts.pianoRoll, &parts.inputSeparator, &parts.arrowIndicator, &parts.tabs, &parts.testMidiButton,
                         &parts.helpButton, &parts.showAlgorithmsButton })
        child->setVisible (false);
    parts.transcriptionControls.setVisible (false);
    if (createOverlay != nullptr)
        createOverlay->setVisible (false);
}

void MasterPanelLayout::layOutExpanded (int W, int H, CreateFromScratchOverlay* createOverlay, bool inputIdle, int& rollHeight)
{
    const bool overlayOpen = isOpen (createOverlay);

    parts.transport.setFoldingControlsVisible (true);
    parts.pianoRoll.setVisible (true);
    parts.helpButton.setVisible (true);
    parts.inputSeparator.setVisible (! overlayOpen);
    parts.arrowIndicator.setVisible (! overlayOpen);
    parts.tabs.setVisible (! overlayOpen);
    parts.showAlgorithmsButton.setVisible (overlayOpen);
    parts.transport.getEmptyHintLabel().setVisible (inputIdle);
    parts.transcriptionControls.setVisible (false);

    // Comes before layOutTopRight, which reads the title's bounds and can only shorten them.
    parts.transport.layOut();

    // The 56 is a left margin of 16 plus a right margin of 40. At 800 x 800, contentWidth is 744,
    // headerHeight 130, column 200 and columnX 560.
    const int Wc = juce::jmax (W, 56);
    const int contentWidth = Wc - 56;
    const int avail = juce::jmax (0, H - 32);
    const int headerHeight = juce::jmin (avail, 130);
    const int rightWidth = juce::jmax (0, contentWidth - 200);
    const int column = juce::jmin (rightWidth, 200);
    const int columnX = Wc - 40 - column;
    const int rowHeight = juce::jmin (headerHeight + 12, 26);

    layOutTopRight (Wc, columnX, column, rightWidth, rowHeight);

    // The height left under the button row. With a full header m is 116 and g is 2, so the scale
    // row sits at y 32 with a height of 22.
    const int m = headerHeight + 12 - rowHeight;
    const int g = juce::jmin (m, 2);
    parts.transcriptionControls.layOutScaleRow ({ columnX, rowHeight + 4 + g, column, juce::jmin (m - g, 22) });

    layOutMainArea (headerHeight + 16, avail - headerHeight, contentWidth, createOverlay, rollHeight);
}

void MasterPanelLayout::layOutTopRight (int Wc, int columnX, int column, int rightWidth, int rowHeight)
{
    const int helpWidth = juce::jmin (rightWidth, 30);
    const int rest = column - helpWidth - juce::jmin (column - helpWidth, 4);
    const int settingsWidth = juce::jmin (rest, 30);
    // Settings loses width before help does, so its width decides the switch. At a panel width of
    // 320 the column is 64 and holds 30 + 4 + 30; at 319 settings would get 29, so the narrow
    // layout takes over.
    if (settingsWidth < headerButtonWidth)
    {
        layOutTopRightNarrow (Wc, rowHeight);
        return;
    }

    parts.helpButton.setBounds (Wc - 40 - helpWidth, 4, helpWidth, rowHeight);
    parts.settingsButton.setBounds (columnX + rest - settingsWidth, 4, settingsWidth, rowHeight);

    auto& testMidiButton = parts.testMidiButton;
    if (SettingsManager::getInstance()->getShowTestControls())
    {
        // A full slot of 50 gives a button of 46, inset by 2 on each side; a slot under 5 gives
        // width 0. Visibility is set before the title is cut, because the cut ignores a hidden
        // button.
        const int testWidth = juce::jmin (rest - settingsWidth, 50);
        testMidiButton.setBounds (columnX + rest - settingsWidth - testWidth + 2, 6, testWidth >= 5 ? testWidth - 4 : 0,
                                  juce::jmax (0, rowHeight - 4));
        testMidiButton.setVisible (true);
    }
    else
    {
        testMidiButton.setVisible (false);
    }
    keepTitleLeftOfHeaderButtons();
}

void MasterPanelLayout::layOutTopRightNarrow (int Wc, int rowHeight)
{
    // The column left beside the title is too small for the buttons: they take the title's room
    // instead (the title is cut short), and shrink only where even that runs out, never over the
    // home badge.
    const int room = juce::jmax (0, Wc - 40 - homeBadgeRight);
    // At a panel width of 100 the room is 34: help takes 30, the gap 4 and settings 0. From 130
    // on, both buttons are whole.
    const int helpWidth = juce::jmin (room, headerButtonWidth);
    const int gap = juce::jmin (room - helpWidth, 4);
    const int settingsWidth = juce::jmin (room - helpWidth - gap, headerButtonWidth);
    const int helpX = Wc - 40 - helpWidth;
    const int settingsX = helpX - gap - settingsWidth;
    parts.helpButton.setBounds (helpX, 4, helpWidth, rowHeight);
    parts.settingsButton.setBounds (settingsX, 4, settingsWidth, rowHeight);

    const bool showTest = SettingsManager::getInstance()->getShowTestControls();
    // With no width, the test button does not count when the title is cut, even while it is
    // visible.
    parts.testMidiButton.setBounds (settingsX + 2, 6, 0, juce::jmax (0, rowHeight - 4));
    parts.testMidiButton.setVisible (showTest);
    keepTitleLeftOfHeaderButtons();
}

void MasterPanelLayout::keepTitleLeftOfHeaderButtons()
{
    auto left = parts.settingsButton.getX();
    if (parts.testMidiButton.isVisible() && parts.testMidiButton.getWidth() > 0)
        left = juce::jmin (left, parts.testMidiButton.getX());

    auto& title = parts.transport.getEmptyHintLabel();
    // The title's own left edge is the lower limit, so its width can reach 0 but not go below.
    const auto right = juce::jmax (title.getX(), left - 4);
    if (title.getRight() > right)
        title.setSize (right - title.getX(), title.getHeight());
}

void MasterPanelLayout::layOutMainArea (int top, int height, int contentWidth, CreateFromScratchOverlay* createOverlay, int& rollHeight)
{
    if (isOpen (createOverlay))
    {
        createOverlay->setBounds (16, top, contentWidth, 500); // where it measures its open height
        // From a height of 181 the overlay leaves at least 60 below it. With a height of 638 and a
        // current height of 500, h is 500, the button takes the bottom 22 and the roll gets 116.
        const int h = juce::jmax (0, juce::jmin (height < 181 ? 120 : height - 60, createOverlay->currentHeight, height));
        createOverlay->setBounds (16, top, contentWidth, h);
        int rest = height - h;
        if (rest > 24)
        {
            parts.showAlgorithmsButton.setBounds (16, top + h + rest - 22, contentWidth, 22);
            rest -= 22;
        }
        parts.pianoRoll.setBounds (16, top + h, contentWidth, juce::jmax (0, rest));
        // Returns before rollHeight is touched, so the height stored for the tabs layout survives
        // while the overlay is open.
        return;
    }

    // A stored height below 150 is raised first; otherwise it may not leave the tabs less than
    // 348. When the two disagree (a short panel) the roll keeps 150, and the tabs what is left,
    // so repeated layouts agree.
    rollHeight = rollHeight < 150 ? 150 : juce::jmax (150, juce::jmin (rollHeight, height - 348));

    // The 348 also covers the separator's 4 and the arrow's 24: a height of 638 cuts a stored 400
    // to 290 and leaves the tabs 320. At a height of 100 rollHeight comes back as 150, but the
    // roll is drawn 100 high and the parts below it get 0.
    const int roll = juce::jmax (0, juce::jmin (height, rollHeight));
    parts.pianoRoll.setBounds (16, top, contentWidth, roll);
    const int sep = juce::jmax (0, juce::jmin (height - roll, 4));
    parts.inputSeparator.setBounds (16, top + roll, contentWidth, sep);
    const int ind = juce::jmax (0, juce::jmin (height - roll - sep, 24));
    parts.arrowIndicator.setBounds (16, top + roll + sep, contentWidth, ind);
    parts.tabs.setBounds (16, top + roll + sep + ind, contentWidth, juce::jmax (0, height - roll - sep - ind));
}

// The Quickshot panel's background and layout.

#include "ui/quick/QuickshotPanel.h"

namespace
{
constexpr juce::uint32 tabBackground = 0xff242424;
constexpr int labelWidth = 70;
} // namespace

//==============================================================================
// Painting and layout.

void QuickshotPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (tabBackground));
}

// Gives each key's row the same rectangle, so the rows lie on top of one another and visibility
// decides which one is seen. Hidden rows are placed too, and a key without a label or control is
// skipped.
void QuickshotPanel::layOutChoiceRow (juce::Rectangle<int> row, std::initializer_list<const char*> keys)
{
    for (const auto* key : keys)
    {
        // A fresh copy per key: removeFromLeft() shrinks the rectangle it is called on, and the
        // next key needs the full row.
        auto area = row;
        auto* label = getRowLabel (key);
        juce::Component* control = getChipRow (key);
        if (control == nullptr)
            control = getSlider (key);
        if (label == nullptr || control == nullptr)
            continue;

        label->setBounds (area.removeFromLeft (labelWidth));
        control->setBounds (area);
    }
}

// Lays out the band under the two choice rows, which either the tonality chips or the sliders use.
// The result depends on which rows are visible, so visibility has to be settled before this runs.
void QuickshotPanel::layOutBand (juce::Rectangle<int> band)
{
    if (auto* label = getRowLabel ("tonality"))
    {
        auto row = band.withHeight (std::min (28, band.getHeight()));
        label->setBounds (row.removeFromLeft (labelWidth));
        getChipRow ("tonality")->setBounds (row);
    }

    // Stacks a 16 pixel label over a 24 pixel slider, which takes 40 of the 44 pixels resized()
    // gives the band. The key must name an existing slider row.
    auto placeSlider = [this] (const char* key, juce::Rectangle<int> area)
    {
        getRowLabel (key)->setBounds (area.removeFromTop (16));
        getSlider (key)->setBounds (area.removeFromTop (24));
    };

    // Note length shares the band with whichever density is shown, so the two go side by side. A
    // 308 pixel band gives (308 - 8) / 2 = 150 for each column with 8 between them. Both densities
    // get the left column, since no action shows them together.
    const bool densityShown = isRowVisible ("melodyDensity") || isRowVisible ("bassDensity");
    if (isRowVisible ("noteLength") && densityShown)
    {
        auto columns = band;
        const auto left = columns.removeFromLeft ((band.getWidth() - 8) / 2);
        columns.removeFromLeft (8);
        placeSlider ("amount", band);
        placeSlider ("melodyDensity", left);
        placeSlider ("bassDensity", left);
        placeSlider ("noteLength", columns);
        return;
    }

    for (const auto* key : { "amount", "melodyDensity", "bassDensity", "noteLength" })
        placeSlider (key, band);
}

// Also called directly by updateParamsForAction(), because a change of visible rows alters the
// layout without changing the panel's size.
void QuickshotPanel::resized()
{
    auto content = getLocalBounds().reduced (16, 8);
    const auto width = content.getWidth();

    auto inputRow = content.removeFromTop (36);
    // The group is 72 + 4 + 164 + 4 + 70 = 314 pixels wide and centred in the content; change this
    // total along with any of its parts.
    auto group = inputRow.withX (content.getX() + (width - 314) / 2).withWidth (314);
    inputLabel.setBounds (group.removeFromLeft (72));
    group.removeFromLeft (4);
    inputChips->setBounds (group.removeFromLeft (164));
    group.removeFromLeft (4);
    autoDetectLabel.setBounds (group.removeFromLeft (70));

    content.removeFromTop (8);
    auto buttons = content.removeFromTop (44);
    // Two gaps of 4 pixels are taken off before dividing by three: a width of 308 gives buttons of
    // 100.
    const auto buttonWidth = (width - 8) / 3;
    for (auto& button : actionButtons)
    {
        button->setBounds (buttons.removeFromLeft (buttonWidth));
        buttons.removeFromLeft (4);
    }

    content.removeFromTop (8);
    layOutChoiceRow (content.removeFromTop (28), { "variationType", "melodySource", "bassType", "melodyAlgorithm", "complexity" });
    content.removeFromTop (4);
    layOutChoiceRow (content.removeFromTop (28), { "phrasing", "bassSubStyle", "variationAmount", "rhythm" });
    layOutBand (content.removeFromTop (44));

    content.removeFromTop (8);
    auto bottom = content;
    auto countColumn = bottom.removeFromLeft (102);
    countLabel.setBounds (countColumn.removeFromTop (14));
    const auto chipsBox = countColumn.removeFromTop (50);
    countChips->setBounds (chipsBox);
    bottom.removeFromLeft (12);
    // The button starts 5 pixels below the top of the chips and is at most 40 high, which centres
    // it on their 50 pixels. On a short panel it shrinks with the space left, and the inner limit
    // stops the height from going negative.
    generateButton.setBounds (
        bottom.withTop (chipsBox.getY() + 5).withHeight (std::min (40, std::max (0, bottom.getBottom() - chipsBox.getY() - 5))));
}

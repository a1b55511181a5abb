/*
 * Shows a title above numbered chips and keeps one count chosen. A press on a chip leads to
 * setSelectedCount, which limits the number, relights the chips and then calls onChange. Chips are
 * matched by the number they carry, which is one more than their index.
 */
#include "ui/widgets/GenerationCountSelector.h"

#include "ui/widgets/ChipPainting.h"

CountChipButton::CountChipButton (int n) : number (n)
{
    setTooltip ("Generate " + juce::String (number) + (number == 1 ? " variation" : " variations"));
}

void CountChipButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void CountChipButton::paint (juce::Graphics& g)
{
    ChipPainting::paintChip (g, getLocalBounds(), isSelected, juce::Colour (0xff3d85c6));
    ChipPainting::paintChipText (g, *this, juce::String (number), isSelected, 14.0f);
}

//==============================================================================
GenerationCountSelector::GenerationCountSelector()
{
    titleLabel.setText ("Variations", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (11.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe0e0e0));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    for (int i = 0; i < maxCount; ++i)
    {
        auto chip = std::make_unique<CountChipButton> (i + 1);
        chip->onClick = [this, i] { setSelectedCount (i + 1); };
        addAndMakeVisible (*chip);
        chips.push_back (std::move (chip));
    }

    // Has to follow the loop, because it lights a chip that must already exist.
    setSelectedCount (1);
}

GenerationCountSelector::~GenerationCountSelector() = default;

void GenerationCountSelector::setSelectedCount (int count)
{
    // A count of 0 becomes 1 and one above maxCount becomes maxCount, so there is a chip to match.
    selectedCount = juce::jlimit (1, maxCount, count);

    for (auto& chip : chips)
    {
        const auto shouldBeSelected = chip->number == selectedCount;
        if (chip->isSelected != shouldBeSelected)
        {
            chip->isSelected = shouldBeSelected;
            chip->repaint();
        }
    }

    // Called even when the count stays the same, so a press on the lit chip is reported too.
    if (onChange)
        onChange (selectedCount);
}

void GenerationCountSelector::resized()
{
    const auto labelHeight = juce::jmin (getHeight(), 14);
    titleLabel.setBounds (0, 0, getWidth(), labelHeight);

    // Four chips to a row, each 24 pixels plus a gap of 2, so a full row takes 102 pixels. Index 5
    // falls in column 1 of row 1: x is 26 and, under a 14 pixel label, y is 40.
    for (int i = 0; i < (int) chips.size(); ++i)
        chips[(size_t) i]->setBounds ((i % 4) * 26, labelHeight + (i / 4) * 26, 24, 24);
}

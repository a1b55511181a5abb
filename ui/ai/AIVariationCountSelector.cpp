/*
 * Builds one chip per allowed count and keeps the lit chip in step with the selected count. A
 * press runs through the chip's onClick to chipPressed, which updates the chips first and then
 * tells the listener.
 */
#include "ui/ai/AIVariationCountSelector.h"

#include "ui/widgets/ChipPainting.h"

AIVariationCountSelector::ChipButton::ChipButton (int v) : value (v) {}

AIVariationCountSelector::ChipButton::~ChipButton() = default;

void AIVariationCountSelector::ChipButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void AIVariationCountSelector::ChipButton::paint (juce::Graphics& g)
{
    ChipPainting::paintChip (g, getLocalBounds(), selected, juce::Colour (selectedColour));
    ChipPainting::paintChipText (g, *this, juce::String (value), selected, 14.0f);
}

AIVariationCountSelector::AIVariationCountSelector (int initialCount)
{
    for (int value = minimumCount; value <= maximumCount; ++value)
    {
        auto chip = std::make_unique<ChipButton> (value);
        // The value is captured by copy, since the loop variable is gone when the press comes.
        chip->onClick = [this, value] { chipPressed (value); };
        addAndMakeVisible (*chip);
        chips.push_back (std::move (chip));
    }
    setSelectedCount (initialCount);
}

AIVariationCountSelector::~AIVariationCountSelector() = default;

void AIVariationCountSelector::setSelectedCount (int count)
{
    selectedCount = juce::jlimit (minimumCount, maximumCount, count);
    for (auto& chip : chips)
    {
        const bool lit = chip->value == selectedCount;
        // Only chips whose state changes are repainted, at most two per change.
        if (chip->selected != lit)
        {
            chip->selected = lit;
            chip->repaint();
        }
    }
}

void AIVariationCountSelector::chipPressed (int value)
{
    setSelectedCount (value);
    // This also fires when the lit chip is pressed again.
    if (onChange)
        onChange (selectedCount);
}

void AIVariationCountSelector::resized()
{
    // Each 24 pixel chip sits on a 26 pixel grid: index 4, the chip "5", lands at x 26, y 26.
    for (size_t i = 0; i < chips.size(); ++i)
        chips[i]->setBounds ((int) (i % 3) * 26, (int) (i / 3) * 26, 24, 24);
}

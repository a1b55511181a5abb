/*
 * Builds one chip per option and keeps a single choice among them. A press runs the chip's
 * onClick, which leads to setSelectedIndex; that relights the chips and then calls onChange. The
 * chips paint from their own isSelected flags while selectedIndex is what callers read, so both
 * change together there.
 */
#include "ui/widgets/ChipSelector.h"

#include "ui/widgets/ChipPainting.h"

ChipSelector::ChipButton::ChipButton (const juce::String& t) : text (t) {}

float ChipSelector::ChipButton::getEffectiveFontSize() const
{
    if (fontSize > 0.0f)
        return fontSize;
    return text.length() <= 2 ? 14.0f : 11.0f;
}

void ChipSelector::ChipButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void ChipSelector::ChipButton::paint (juce::Graphics& g)
{
    ChipPainting::paintChip (g, getLocalBounds(), isSelected, useSelectedColour ? selectedColour : juce::Colour (0xffff8c00));
    ChipPainting::paintChipText (g, *this, text, isSelected, getEffectiveFontSize());
}

//==============================================================================
ChipSelector::ChipSelector (const juce::StringArray& options, int initialIndex, int width) : chipWidth (width)
{
    for (int i = 0; i < options.size(); ++i)
    {
        auto chip = std::make_unique<ChipButton> (options[i]);
        // The index is captured by value, so each chip keeps its own after the loop moves on.
        chip->onClick = [this, i] { setSelectedIndex (i); };
        addAndMakeVisible (*chip);
        chips.push_back (std::move (chip));
    }

    // A negative index passes this test and is turned away by setSelectedIndex. No onChange can be
    // set yet, so the initial choice is not reported.
    if (initialIndex < (int) chips.size())
        setSelectedIndex (initialIndex);
}

ChipSelector::~ChipSelector() = default;

juce::String ChipSelector::getSelectedText() const
{
    // An initial index outside the chips leaves none lit, so there is no text to report either.
    if (juce::isPositiveAndBelow (selectedIndex, (int) chips.size()) && chips[(size_t) selectedIndex]->isSelected)
        return chips[(size_t) selectedIndex]->text;

    return {};
}

void ChipSelector::setSelectedIndex (int index)
{
    if (index < 0 || index >= (int) chips.size())
        return;

    selectedIndex = index;
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto shouldBeSelected = (int) i == index;
        // Repaints only the chips whose state changes, usually the old choice and the new one.
        if (chips[i]->isSelected != shouldBeSelected)
        {
            chips[i]->isSelected = shouldBeSelected;
            chips[i]->repaint();
        }
    }

    // This also runs when the index was already selected, so pressing the lit chip reports it
    // again.
    if (onChange)
        onChange (selectedIndex, chips[(size_t) index]->text);
}

void ChipSelector::setFontSize (float size)
{
    fontSize = size;
    for (auto& chip : chips)
    {
        chip->fontSize = size;
        chip->repaint();
    }
}

void ChipSelector::setSelectedColour (juce::Colour colour)
{
    for (auto& chip : chips)
    {
        chip->selectedColour = colour;
        chip->useSelectedColour = true;
        chip->repaint();
    }
}

int ChipSelector::fittedChipWidth (int perRow) const
{
    // perRow must be at least 1, which resized() ensures. Three chips in 128 pixels get (128 - 4)
    // / 3 = 41 each; the division rounds down, so the row ends at 127 and not past the edge.
    const auto room = (getWidth() - chipGap * (perRow - 1)) / perRow;
    return juce::jlimit (0, chipWidth, room);
}

void ChipSelector::resized()
{
    const auto count = (int) chips.size();
    const auto perRow = chipsPerRow > 0 ? chipsPerRow : juce::jmax (1, count);
    // A grid without a set height uses the given chip width, not the narrowed one, so narrowed
    // chips keep their height. On one row, 24 stands in while the selector has no height.
    const auto height =
        chipsPerRow > 0 ? (chipHeight > 0 ? chipHeight : chipWidth) : (chipHeight > 0 ? chipHeight : (getHeight() > 0 ? getHeight() : 24));
    const auto width = fittedChipWidth (perRow);

    for (int i = 0; i < count; ++i)
        chips[(size_t) i]->setBounds ((i % perRow) * (width + chipGap), (i / perRow) * (height + chipGap), width, height);
}

#include "ui/ai/AIVariationCountSelector.h"

AIVariationCountSelector::ChipButton::ChipButton (int v) : value (v) {}

AIVariationCountSelector::ChipButton::~ChipButton() = default;

void AIVariationCountSelector::ChipButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void AIVariationCountSelector::ChipButton::paint (juce::Graphics& g)
{
    const auto inner = getLocalBounds().toFloat().reduced (1.0f);
    if (selected)
    {
        g.setColour (juce::Colour (selectedColour));
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (juce::Colour (0xff3a3a3a));
        g.drawRoundedRectangle (inner.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (juce::Colour (0xffe8e8e8));
    }
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (juce::String (value), getLocalBounds(), juce::Justification::centred, false);
}

AIVariationCountSelector::AIVariationCountSelector (int initialCount)
{
    for (int value = minimumCount; value <= maximumCount; ++value)
    {
        auto chip = std::make_unique<ChipButton> (value);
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
    if (onChange)
        onChange (selectedCount);
}

void AIVariationCountSelector::resized()
{
    for (size_t i = 0; i < chips.size(); ++i)
        chips[i]->setBounds ((int) (i % 3) * 26, (int) (i / 3) * 26, 24, 24);
}

/*
 * Draws a house that lights up while isActive returns true; without a callback it stays unlit.
 * Clicks pass through it.
 */
#include "ui/generations/PlayBothHomeIcon.h"

#include "ui/widgets/HouseIcon.h"

PlayBothHomeIcon::PlayBothHomeIcon()
{
    setInterceptsMouseClicks (false, false);
}

PlayBothHomeIcon::~PlayBothHomeIcon() = default;

void PlayBothHomeIcon::paint (juce::Graphics& g)
{
    const auto lit = isActive != nullptr && isActive();
    HouseIcon::draw (g, getLocalBounds().toFloat(), lit ? juce::Colour (0xffff8c00) : juce::Colour (0xffe8e8e8), 1.5f);
}

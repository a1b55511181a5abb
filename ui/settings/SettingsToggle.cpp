/*
 * Draws a two-state switch and reports clicks to its owner.
 */
#include "ui/settings/SettingsToggle.h"

#include <algorithm>

SettingsToggle::SettingsToggle() = default;

SettingsToggle::~SettingsToggle() = default;

void SettingsToggle::mouseDown (const juce::MouseEvent&)
{
    if (! onToggle)
        return;

    // The state flips before the call and repaints after it, so an owner that sets `isOn` back in
    // its callback gets that state drawn.
    isOn = ! isOn;
    onToggle (isOn);
    repaint();
}

void SettingsToggle::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto trackHeight = std::max (0.0f, h - 4.0f);

    g.setColour (juce::Colour (isOn ? 0xffff8c00 : 0xff5a5a5a));
    g.fillRoundedRectangle (2.0f, 2.0f, std::max (0.0f, w - 4.0f), trackHeight, trackHeight / 2.0f);

    // The knob sits two pixels inside either end of the track, and jumps between them.
    const auto diameter = trackHeight - 4.0f;
    // At 40 by 20 the diameter is 12, and x is 24 when on and 4 when off.
    const auto x = isOn ? (w - 4.0f) - diameter : 4.0f;
    g.setColour (juce::Colours::white);
    g.fillEllipse (x, 4.0f, diameter, diameter);
}

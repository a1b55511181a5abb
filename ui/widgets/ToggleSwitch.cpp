/*
 * Holds one on/off state, changed by a press or by setOn, and paints it as a coloured track with a
 * round knob.
 */
#include "ui/widgets/ToggleSwitch.h"

ToggleSwitch::ToggleSwitch() = default;

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::setOn (bool shouldBeOn)
{
    isOn = shouldBeOn;
    repaint();
}

void ToggleSwitch::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    isOn = ! isOn;
    repaint();
    // The callback comes last, so getOn already returns the new state inside it.
    if (onToggle)
        onToggle (isOn);
}

void ToggleSwitch::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (isOn ? 0xffff8c00 : 0xff5a5a5a));
    g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), h / 2.0f);

    // The knob keeps 4 pixels from the edges: at 44 x 24 it is 16 wide and starts at x 4 when off,
    // 24 when on.
    const auto d = h - 8.0f;
    g.setColour (juce::Colour (0xffe8e8e8));
    g.fillEllipse (isOn ? w - d - 4.0f : 4.0f, (h - d) / 2.0f, d, d);
}

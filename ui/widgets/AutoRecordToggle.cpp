#include "ui/widgets/AutoRecordToggle.h"

AutoRecordToggle::AutoRecordToggle()
{
    setTooltip ("Auto-start recording when DAW plays");
}

AutoRecordToggle::~AutoRecordToggle() = default;

void AutoRecordToggle::mouseDown (const juce::MouseEvent&)
{
    if (! onToggle)
        return;

    isOn = ! isOn;
    onToggle (isOn);
    repaint();
}

void AutoRecordToggle::paint (juce::Graphics& g)
{
    const auto w = (float) juce::jmax (getWidth() - 4, 0);
    const auto h = (float) juce::jmax (getHeight() - 4, 0);

    g.setColour (juce::Colour (isOn ? 0xffff8c00 : 0xff5a5a5a));
    g.fillRoundedRectangle (2.0f, 2.0f, w, h, h / 2.0f);

    const auto d = h - 4.0f;
    g.setColour (juce::Colours::white);
    g.fillEllipse (isOn ? w - d : 4.0f, 4.0f, d, d);
}

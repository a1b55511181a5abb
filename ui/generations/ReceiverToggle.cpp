/*
 * Draws a pill switch and turns presses into callbacks; what the switch controls is up to its
 * owner. The setters change the stored state and repaint without calling back, while a press flips
 * the state and reports it.
 */
#include "ui/generations/ReceiverToggle.h"

const char* const ReceiverToggle::routingTooltip =
    "Route MIDI to Orvantis Receiver plugins.\n\nWhen enabled, the 'Receiver' column becomes visible\n"
    "in the generations table, allowing you to select\nwhich receiver instance gets the generated MIDI.\n\n"
    "If toggle cannot be enabled, check that you have added\nOrvantis Receiver plugins in your DAW.\n\n"
    "Double-click to force a receiver rescan/reset.";

const char* const ReceiverToggle::noReceiversTooltip =
    "No Orvantis Receiver plugins connected.\n\nThis toggle cannot be activated when no receiver\n"
    "plugins are available. Add Orvantis Receiver to\nanother track in your DAW to enable routing.\n\n"
    "Double-click to force a receiver rescan/reset.";

ReceiverToggle::ReceiverToggle()
{
    setTooltip (routingTooltip);
}

ReceiverToggle::~ReceiverToggle() = default;

void ReceiverToggle::setAvailable (bool shouldBeAvailable)
{
    available = shouldBeAvailable;
    // This replaces any tooltip set earlier, so an owner with its own text must call setTooltip
    // after setAvailable.
    setTooltip (available ? routingTooltip : noReceiversTooltip);
    repaint();
}

void ReceiverToggle::setOn (bool shouldBeOn)
{
    isOn = shouldBeOn;
    repaint();
}

void ReceiverToggle::setOnColour (juce::Colour colour)
{
    onColour = colour;
    repaint();
}

void ReceiverToggle::mouseDown (const juce::MouseEvent&)
{
    // Without a listener a press does not even flip the state.
    if (! available || onToggle == nullptr)
        return;

    // Flipped before the call, so getOn() inside the callback already gives the new value.
    isOn = ! isOn;
    onToggle (isOn);
    repaint();
}

void ReceiverToggle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick != nullptr)
        onDoubleClick();
}

void ReceiverToggle::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> track (2.0f, 2.0f, (float) juce::jmax (getWidth() - 4, 0), (float) juce::jmax (getHeight() - 4, 0));

    const auto trackColour = ! available ? juce::Colour (0xff3a3a3a) : (isOn ? juce::Colour (0xffff8c00) : juce::Colour (0xff5a5a5a));
    g.setColour (trackColour);
    g.fillRoundedRectangle (track, track.getHeight() * 0.5f);

    const auto diameter = juce::jmax (0.0f, track.getHeight() - 4.0f);
    // The knob keeps 2 px from the track's edge. In a 44 x 24 component the track is 40 x 20
    // starting at 2 and the knob is 16 wide: on, it starts at 40 - 20 + 4 = 24 and ends at 40,
    // with the track ending at 42.
    const auto knobX = isOn ? track.getWidth() - track.getHeight() + 4.0f : 4.0f;

    auto knobColour = juce::Colour (0xff888888);
    if (available)
        knobColour = (isOn && onColour.getAlpha() == 255) ? onColour : juce::Colours::white;

    g.setColour (knobColour);
    g.fillEllipse (knobX, 4.0f, diameter, diameter);
}

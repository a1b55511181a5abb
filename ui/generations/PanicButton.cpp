/*
 * Paints a button whose icon is drawn as a path instead of loaded from an image. Icon slot and
 * text are centred as one group, and all icon measures derive from the button's height, so the
 * icon scales with it. Pressing changes both the fill and the line's colour.
 */
#include "ui/generations/PanicButton.h"

#include "ui/widgets/FittedText.h"

PanicButton::PanicButton (const juce::String& text) : juce::TextButton (text) {}
PanicButton::~PanicButton() = default;

void PanicButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (down ? juce::Colour (0xff242424) : (highlighted ? juce::Colour (0xff353535) : juce::Colour (0xff2a2a2a)));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (0xff444444));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);

    const auto h = bounds.getHeight();
    const juce::Font font (12.0f);
    float textWidth = 0.0f;
    for (const auto& line : juce::StringArray::fromLines (getButtonText()))
        textWidth = juce::jmax (textWidth, font.getStringWidthFloat (line));

    // The icon is designed on a grid of 16 units. At a height of 30, s is 18 and u is 1.125.
    const auto s = 0.6f * h;
    const auto x0 = juce::jmax ((bounds.getWidth() - (s + 3.0f + textWidth)) * 0.5f, 2.0f);
    const auto u = s / 16.0f;
    const auto cx = x0 + s * 0.5f;
    const auto y0 = h * 0.5f;

    juce::Path pulse;
    pulse.startNewSubPath (x0 + 1.0f, y0);
    pulse.lineTo (cx - 3.0f * u, y0);
    pulse.lineTo (cx - u, y0 - 4.0f * u);
    pulse.lineTo (cx + u, y0 + 3.0f * u);
    pulse.lineTo (cx + 3.0f * u, y0);
    // The line stops exactly where the red block begins, 4 units before the slot's end. The block
    // is 3 units wide, which leaves one unit free before the text gap.
    pulse.lineTo (x0 + s - 4.0f * u, y0);
    g.setColour (down ? juce::Colour (0xffff0000) : juce::Colour (0xff4a7aaa));
    g.strokePath (pulse, juce::PathStrokeType (1.5f));

    g.setColour (juce::Colour (0xccff0000));
    g.fillRect (x0 + s - 4.0f * u, y0 - 2.5f * u, 3.0f * u, 5.0f * u);

    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (font);
    FittedText::draw (
        g, getButtonText(),
        juce::Rectangle<float> (x0 + s + 3.0f, 0.0f, juce::jmax (0.0f, bounds.getWidth() - x0 - s - 5.0f), h).toNearestInt().toFloat(),
        juce::Justification::centredLeft, 2);
}

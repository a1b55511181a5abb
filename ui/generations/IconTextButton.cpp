/*
 * Paints a flat rounded button with an icon and text centred as one group, and an optional outline
 * animated by a timer. setPulsing starts or stops the timer, each tick advances the phase through
 * stepPulse, and paintButton turns the phase into the outline's alpha. The two static drawing
 * functions keep no state, so other components can share the look.
 */
#include "ui/generations/IconTextButton.h"

#include "ui/widgets/FittedText.h"
#include "ui/widgets/RoundButtonLook.h"

IconTextButton::IconTextButton (const juce::String& text, const void* pngData, int pngSize) : juce::TextButton (text)
{
    setIcon (pngData, pngSize);
}

IconTextButton::~IconTextButton()
{
    // Stops the ticks before the members that stepPulse uses are destroyed.
    stopTimer();
}

void IconTextButton::setIcon (const void* pngData, int pngSize)
{
    // Missing data gives a null image, which the drawing code skips.
    icon = (pngData != nullptr && pngSize > 0) ? juce::ImageCache::getFromMemory (pngData, pngSize) : juce::Image();
    repaint();
}

void IconTextButton::setPulsing (bool shouldPulse)
{
    if (shouldPulse)
    {
        pulsing = true;
        startTimer (33);
        return;
    }

    // The flag, timer and phase are reset together, so the next pulse starts from the beginning;
    // the repaint removes an outline still on screen.
    pulsing = false;
    stopTimer();
    pulsePhase = 0.0f;
    pulseDirection = 1.0f;
    repaint();
}

void IconTextButton::stepPulse()
{
    // stepPulse is public, so a call from outside must not move the phase of a button at rest.
    if (! pulsing)
        return;

    RoundButtonLook::advancePulse (pulsePhase, pulseDirection);
    repaint();
}

void IconTextButton::drawBackground (juce::Graphics& g, const juce::Button& button, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto enabled = button.isEnabled();

    auto fill = juce::Colour (0xff2a2a2a);
    // Pressed wins over highlighted, and a disabled button keeps the resting fill in either state.
    if (enabled && down)
        fill = juce::Colour (0xff242424);
    else if (enabled && highlighted)
        fill = juce::Colour (0xff353535);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (0xff444444));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
}

// Example: bounds of 120 by 30 and a widest line of 50 give an icon slot s = 18 and a group width
// of 18 + 3 + 50 = 71, so x0 = 24.5 and the text starts at 45.5. The slot is reserved even without
// an image.
void IconTextButton::drawCenteredIconAndText (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::Image& image,
                                              const juce::String& text)
{
    const auto h = bounds.getHeight();
    const juce::Font font (12.0f);
    const auto lines = juce::StringArray::fromLines (text);

    float textWidth = 0.0f;
    for (const auto& line : lines)
        textWidth = juce::jmax (textWidth, font.getStringWidthFloat (line));

    const auto s = 0.6f * h;
    const auto x0 = juce::jmax ((bounds.getWidth() - (s + 3.0f + textWidth)) * 0.5f, 2.0f);

    if (image.getWidth() >= 1 && image.getHeight() >= 1)
    {
        // Icons are only ever shrunk: a 36-pixel square in an 18-pixel slot gets k = 0.5, while a
        // 10-pixel one keeps its size and is centred.
        const auto k = juce::jmin (1.0f, s / (float) image.getWidth(), s / (float) image.getHeight());
        const auto x = bounds.getX() + x0 + (s - (float) image.getWidth() * k) * 0.5f;
        const auto y = bounds.getY() + (s - (float) image.getHeight() * k) * 0.5f + (h - s) * 0.5f;
        g.drawImageTransformed (image, juce::AffineTransform::scale (k).translated (x, y));
    }

    g.setColour (juce::Colour (0xffe8e8e8));
    g.setFont (font);
    const auto textX = bounds.getX() + x0 + s + 3.0f;
    // The 5 is the 3-pixel gap after the icon plus 2 pixels kept free on the right.
    const auto textWidthAvailable = juce::jmax (0.0f, bounds.getWidth() - x0 - s - 5.0f);
    FittedText::draw (g, text, juce::Rectangle<float> (textX, bounds.getY(), textWidthAvailable, h).toNearestInt().toFloat(),
                      juce::Justification::centredLeft, 2);
}

void IconTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    drawBackground (g, *this, highlighted, down);

    // Drawn after the background, which would otherwise cover it.
    if (pulsing)
    {
        g.setColour (juce::Colour (0xffff8c00).withAlpha (getPulseAlpha()));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 4.0f, 2.0f);
    }

    drawCenteredIconAndText (g, getLocalBounds().toFloat(), icon, getButtonText());
}

/*
 * Works out the disc from the component's size and paints the shared layers on it: grey face, rim
 * and pulse ring. The functions keep no state; the caller owns the phase and direction that
 * advancePulse changes and passes the phase to paintPulseRing.
 */
#include "ui/widgets/RoundButtonLook.h"

juce::ColourGradient RoundButtonLook::Disc::verticalGradient (juce::Colour top, juce::Colour bottom) const
{
    return juce::ColourGradient (top, centre.x, centre.y - radius, bottom, centre.x, centre.y + radius, false);
}

RoundButtonLook::Disc RoundButtonLook::discFor (int width, int height, bool pressed)
{
    Disc disc;
    disc.centre = { (float) width / 2.0f, (float) height / 2.0f };
    // The 2 pixel margin keeps the rim, which reaches 1 pixel beyond the disc, inside the
    // component. A 60 x 60 button gets radius 28, or 26.6 when pressed.
    disc.radius = (float) juce::jmin (width, height) / 2.0f - 2.0f;
    if (pressed)
        disc.radius *= 0.95f;
    return disc;
}

juce::Colour RoundButtonLook::atAlpha (juce::Colour c, float a)
{
    // Values outside 0..1 are limited before the narrowing cast, which would otherwise wrap; 0.25
    // becomes 64.
    const auto alpha = a <= 0.0f ? 0 : a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f);
    return c.withAlpha ((juce::uint8) alpha);
}

void RoundButtonLook::paintGreyDisc (juce::Graphics& g, const Disc& disc, bool hovered, bool pressed)
{
    const auto grey = pressed ? 0x26 : hovered ? 0x4d : 0x2a;
    // The resting grey 42 gives 61 at the top and 38 at the bottom.
    const auto brighter = (juce::uint8) (int) (255.0 - (255 - grey) / 1.1);
    const auto darker = (juce::uint8) (int) (grey / 1.1);

    g.setGradientFill (disc.verticalGradient (juce::Colour (brighter, brighter, brighter), juce::Colour (darker, darker, darker)));
    g.fillEllipse (disc.bounds());
    paintRim (g, disc);
}

void RoundButtonLook::paintRim (juce::Graphics& g, const Disc& disc)
{
    g.setColour (juce::Colour (0x4cffffff));
    g.drawEllipse (disc.bounds(), 2.0f);
}

void RoundButtonLook::paintPulseRing (juce::Graphics& g, const Disc& disc, float pulsePhase)
{
    // From phase 0 to 1 the ring shrinks by 2 pixels while its alpha rises from 0.25 to 0.75.
    const auto radius = disc.radius - 2.0f * pulsePhase;
    g.setColour (atAlpha (juce::Colour (0xffff8c00), 0.5f * pulsePhase + 0.25f));
    g.drawEllipse (disc.centre.x - radius, disc.centre.y - radius, 2.0f * radius, 2.0f * radius, 2.5f);
}

void RoundButtonLook::advancePulse (float& phase, float& direction)
{
    phase += 0.08f * direction;
    // Clamping makes both ends exact: from 0 the thirteenth step would reach 1.04 and is set to 1.
    if (phase >= 1.0f)
    {
        phase = 1.0f;
        direction = -1.0f;
    }
    else if (phase <= 0.0f)
    {
        phase = 0.0f;
        direction = 1.0f;
    }
}

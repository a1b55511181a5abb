/*
 * Draws a play/stop button whose look follows a polled state. A tick compares the predicate's
 * answer with `isPlaying`, switches the look through setPlayingLook when they differ, and then
 * moves the pulse on while playing. A click only runs `onClick`; the look changes at a later tick
 * or when the owner calls setPlayingLook.
 */
#include "ui/widgets/PlayStopButton.h"

#include "ui/widgets/RoundButtonLook.h"

PlayStopButton::PlayStopButton() : RoundMasterButton (33) {}

PlayStopButton::~PlayStopButton() = default;

void PlayStopButton::setPlayingLook (bool playing)
{
    isPlaying = playing;
    if (! playing)
    {
        pulsePhase = 0.0f;
        pulseDirection = 1.0f;
    }
    repaint();
}

void PlayStopButton::releasedInside()
{
    if (hasContent && onClick)
        onClick();
}

void PlayStopButton::timerCallback()
{
    // Without a predicate the look stays as setPlayingLook last left it.
    if (isPlayingPredicate)
    {
        const auto playing = isPlayingPredicate();
        if (playing != isPlaying)
            setPlayingLook (playing);
    }

    if (isPlaying)
    {
        RoundButtonLook::advancePulse (pulsePhase, pulseDirection);
        repaint();
    }
}

void PlayStopButton::paint (juce::Graphics& g)
{
    const auto disc = RoundButtonLook::discFor (getWidth(), getHeight(), isPressed);
    RoundButtonLook::paintGreyDisc (g, disc, isHovered, isPressed);

    if (isPlaying)
        RoundButtonLook::paintPulseRing (g, disc, pulsePhase);

    const auto s = 0.6f * disc.radius;
    const auto c = disc.centre;
    g.setColour (juce::Colours::white);

    if (isPlaying)
    {
        g.fillRect (juce::Rectangle<float> (s, s).withCentre (c));
        return;
    }

    juce::Path triangle;
    // The x offsets -0.3, -0.3 and 0.7 average about 0.03, so the triangle's centroid sits almost
    // on the disc's centre.
    triangle.addTriangle (c.x - 0.3f * s, c.y - 0.5f * s, c.x - 0.3f * s, c.y + 0.5f * s, c.x + 0.7f * s, c.y);
    g.fillPath (triangle);
}

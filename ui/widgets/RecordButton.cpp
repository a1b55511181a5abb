/*
 * Toggles recording on the press and paints a red disc that pulses while recording, or a grey one
 * otherwise. The press flips `isRecording` and tells the owner; the timer moves the phase, from
 * which paint derives the strength of the red.
 */
#include "ui/widgets/RecordButton.h"

#include "ui/widgets/RoundButtonLook.h"

RecordButton::RecordButton() : RoundMasterButton (125) {}

RecordButton::~RecordButton() = default;

void RecordButton::mouseDown (const juce::MouseEvent& event)
{
    // The flag flips before the callback, so the owner sees the new state and can set it back from
    // inside `onToggle`.
    isRecording = ! isRecording;
    if (onToggle)
        onToggle (isRecording);
    RoundMasterButton::mouseDown (event);
}

void RecordButton::timerCallback()
{
    // An idle button isn't repainted here, so an owner that clears `isRecording` itself has to
    // repaint the button too. The phase stays where it was, and the next recording goes on from
    // there.
    if (! isRecording)
        return;

    // The phase is not clamped: it overshoots by one step before it turns.
    pulsePhase += 0.15f * pulseDirection;
    // From 0 the phase reaches about 1.05 on the seventh tick and turns; the next step brings it
    // back to about 0.9, inside the range, so it doesn't turn twice.
    if (pulsePhase >= 1.0f || pulsePhase <= 0.0f)
        pulseDirection = -pulseDirection;
    repaint();
}

void RecordButton::paint (juce::Graphics& g)
{
    const auto disc = RoundButtonLook::discFor (getWidth(), getHeight(), isPressed);
    const juce::Colour red (0xffff0000);

    if (isRecording)
    {
        // Phase 0 gives 0.6 and phase 1 gives 1.0; the overshoot to 1.05 gives 1.02, which atAlpha
        // limits to full opacity.
        const auto pulse = 0.4f * pulsePhase + 0.6f;

        juce::ColourGradient glow (RoundButtonLook::atAlpha (red, 0.6f * pulse), disc.centre.x, disc.centre.y,
                                   RoundButtonLook::atAlpha (red, 0.0f), disc.centre.x + disc.radius, disc.centre.y, true);
        glow.addColour (0.7, RoundButtonLook::atAlpha (red, pulsePhase * pulse * 0.3f));
        g.setGradientFill (glow);
        g.fillEllipse (disc.bounds());

        g.setGradientFill (disc.verticalGradient (RoundButtonLook::atAlpha (red, pulse),
                                                  RoundButtonLook::atAlpha (juce::Colour (0xffbb0000), pulse)));
        g.fillEllipse (disc.bounds());
    }
    else
    {
        g.setGradientFill (isHovered ? disc.verticalGradient (juce::Colour (0xff7f7f7f), juce::Colour (0xff636363))
                                     : disc.verticalGradient (juce::Colour (0xff666666), juce::Colour (0xff444444)));
        g.fillEllipse (disc.bounds());
    }

    RoundButtonLook::paintRim (g, disc);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText ("REC", getLocalBounds(), juce::Justification::centred, true);
}

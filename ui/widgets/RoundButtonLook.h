#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the round master buttons (record, play/stop, create) share: their disc, the grey disc
    palette, the pulsing orange ring and the pulse that drives it. */
struct RoundButtonLook
{
    /** The disc's centre and radius for a component of `width` x `height`. */
    struct Disc
    {
        juce::Point<float> centre;
        float radius = 0.0f;

        juce::Rectangle<float> bounds() const { return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius }; }
        juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom) const;
    };

    static Disc discFor (int width, int height, bool pressed);

    /** `c` at alpha `a` (0..1), rounded to the nearest step. */
    static juce::Colour atAlpha (juce::Colour c, float a);

    /** Fills the disc with the grey palette (pressed, hovered or resting) and strokes its rim. */
    static void paintGreyDisc (juce::Graphics&, const Disc&, bool hovered, bool pressed);

    /** The white rim every round button draws. */
    static void paintRim (juce::Graphics&, const Disc&);

    /** The orange ring of a playing or active button, shrinking as the pulse rises. */
    static void paintPulseRing (juce::Graphics&, const Disc&, float pulsePhase);

    /** One step of the 33 ms pulse: 0.08 a tick, turning at 0 and 1. */
    static void advancePulse (float& phase, float& direction);
};

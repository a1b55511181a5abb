#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The note look and the loop shading that the piano roll and the thumbnail share. */
class NotePainting
{
public:
    NotePainting() = delete;

    /** The note blue dimmed by velocity (0 to 1), never below 0.3 of its brightness. */
    static juce::Colour velocityBlue (float velocity);

    /** The vertical shading of a note bar from `top` to `bottom`: the base colour scaled by
        0.5 + 0.5 x velocity, 30 lighter at the top and 30 darker at the bottom. */
    static juce::ColourGradient shading (juce::Colour base, float velocity, float top, float bottom);

    /** The base colour scaled as the middle of `shading`. */
    static juce::Colour middleShade (juce::Colour base, float velocity);

    /** The loop region's orange: a gradient bright at both ends from 20 pixels wide on, a flat
        tint when narrower, nothing when empty. */
    static void fillLoopRegion (juce::Graphics&, juce::Rectangle<float> area);
};

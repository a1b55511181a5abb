#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rounded chip look shared by the option chips and the count chips: a filled chip when
    selected, a dark outlined one otherwise, and bold centred text. */
struct ChipPainting
{
    /** The chip's face inside `bounds` (1 pixel in from every edge). */
    static void paintChip (juce::Graphics&, juce::Rectangle<int> bounds, bool selected, juce::Colour selectedFill);

    /** The chip's text in white when selected, else in the theme's text colour, bold at
        `fontHeight`; a label a little too wide for the chip is narrowed (to 80% at most) before it
        is cut with an ellipsis, and a cut label's whole text becomes the chip's tooltip. */
    static void paintChipText (juce::Graphics&, juce::Component& chip, const juce::String& text, bool selected, float fontHeight);

    /** The chip's face rectangle: `bounds` less 1 pixel on every side, never negative. */
    static juce::Rectangle<float> faceOf (juce::Rectangle<int> bounds);
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The house symbol that marks the Master wherever it appears (home badge, receiver chips,
    group headers). */
struct HouseIcon
{
    /** Strokes the house (roof, walls and floor, door) into `area` less 4 pixels on every side. */
    static void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth);

    /** The house's three open outlines for `area`. */
    static juce::Path createPath (juce::Rectangle<float> area);
};

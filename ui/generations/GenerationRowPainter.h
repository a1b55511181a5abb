#pragma once

#include "ui/generations/GenerationRowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** How a generation row draws itself: background and flash, the strip's controls into the
    row's layout, the name and, expanded, the details area with its info box. It draws what it is
    given and keeps nothing. */
class GenerationRowPainter
{
public:
    /** The row's state as the strip shows it. */
    struct Strip
    {
        bool expanded = false;
        bool armed = false;
        bool selectedForPlay = false;
        bool liveMode = false;
        bool playing = false;
        float pulsePhase = 0.0f;
        bool deleteHovered = false;
        bool favoriteHovered = false;
        bool favorite = false;
    };

    GenerationRowPainter (juce::Graphics&, int width, int height);

    /** Alternating shades by row, a lighter one expanded, and the new binding's flash on top. */
    void paintBackground (int rowIndex, bool expanded, float flashAlpha);
    /** The armed bar and the strip's controls. */
    void paintStrip (const GenerationRowLayout&, const Strip&);
    /** The transformation type in orange and, after a dot, the file name, each narrowed and
        then cut with an ellipsis where the row is too narrow; true when a part of them is cut. */
    bool paintName (const GenerationRowLayout&, const juce::String& transformationType, const juce::String& filename);

    /** The whole name as the row shows it: the type, a dot and the file name. */
    static juce::String wholeName (const juce::String& transformationType, const juce::String& filename);
    /** The details area and its info box of label/value pairs. */
    void paintDetails (const juce::StringArray& infoLines);

private:
    static juce::String fileNameText (const juce::String& filename);
    void paintPlayButton (juce::Rectangle<int> playArea, const Strip&);

    juce::Graphics& g;
    int width;
    int height;
};

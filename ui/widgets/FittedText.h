#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text laid out in a box the way every text of the window is: on as many lines as the box
    holds at the font's height (and no more than asked), broken only between words; a line too
    long for the box is narrowed down to a minimum horizontal scale and then cut with an ellipsis.
    A text that fits on one line, narrowed or not, stays on one line, as JUCE draws it. */
struct FittedText
{
    /** The glyphs, placed in the box. */
    juce::GlyphArrangement glyphs;

    /** The words of each line, as laid out before any cut. */
    juce::StringArray lines;

    /** True when an ellipsis stands for part of the text. */
    bool cut = false;

    /** Lays `text` out in `area` (a `minimumHorizontalScale` of 0 takes JUCE's usual limit). */
    static FittedText layOut (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                              juce::Justification justification, int maximumLines, float minimumHorizontalScale = 0.0f);

    /** Lays the text out and draws it in the current colour; true when it was cut. */
    static bool draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                      int maximumLines, float minimumHorizontalScale = 0.0f);

    /** Gives `control` the whole `text` as its tooltip while the text is `cut`, and takes that
        tooltip away again once it is not; a tooltip of the control's own is left alone. */
    static void offerWholeText (juce::Component& control, const juce::String& text, bool cut);
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The playback position line of the piano roll and the thumbnail: a bright core with a soft
    glow and a fading trail of thinner lines to its left. Holds no state. */
class PlayheadRenderer
{
public:
    PlayheadRenderer() = delete;

    /** The colour family: 0 warm peach (loops and generations), 1 pale green (the master phrase
        played without a loop region). */
    enum Style
    {
        loopStyle = 0,
        phraseStyle = 1
    };

    /** Draws the playhead at `progress` (0 the left edge of `area`, 1 its right edge). Any
        progress is accepted: what falls outside `area` is clipped away. The graphics state is
        restored on return. */
    static void paint (juce::Graphics& g, juce::Rectangle<float> area, float progress, Style style);

    /** The pixels left and right of the line's x that a paint can touch: what a repaint of a
        moved playhead has to cover. */
    static constexpr float reachLeft = 22.0f;
    static constexpr float reachRight = 3.0f;
};

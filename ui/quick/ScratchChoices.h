#pragma once

#include <juce_core/juce_core.h>

/** What the create overlay's two tabs ask for, read from their controls when Generate is clicked.
    The texts are the controls' option texts; bars and count are the chips' numbers. */
struct ScratchChoices
{
    struct Chords
    {
        int keyIndex = 0; ///< 0 to 11, C to B
        juce::String mode { "Minor" };
        juce::String genre { "House" };
        juce::String mood { "None" };
        int bars = 4;
        int count = 1;
        juce::String rhythm { "Sustained 1 bar" }; ///< a rhythm pattern name, or "Mixed" for one per bar
        bool vary = false;                         ///< rhythm variants per bar and humanised timing and velocity
    };

    struct Melody
    {
        int keyIndex = 0;
        juce::String mode { "Minor" };
        juce::String noteLength { "Mixed" };
        juce::String phrasing { "None/Legato" };
        int bars = 2;
        int count = 1;
    };
};

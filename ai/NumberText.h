#pragma once

#include <juce_core/juce_core.h>

/** Number texts of the prompts and log lines, written the same on every machine and locale. */
struct NumberText
{
    /** General form with up to six significant digits and no trailing zeros: 120 gives "120",
        44100 gives "44100", 0.5 gives "0.5". */
    static juce::String general (double value);

    /** Exactly `decimals` decimals, rounded half to even as the C library does: 0.75 with two
        gives "0.75", 1 gives "1.00". */
    static juce::String fixed (double value, int decimals);
};

#pragma once

#include <juce_core/juce_core.h>

class PrimaryButton;

/** The Generate button's caption. */
class GenerateButtonText
{
public:
    /** While a click's requests run. */
    static juce::String running();

    /** At rest: "Generate", or "Generate (n)" for two or more selected cards. */
    static juce::String idle (int numSelectedCards);

    /** Sets the idle caption, unless the button or a parent is disabled (a click is running). */
    static void update (PrimaryButton& button, int numSelectedCards);
};

#pragma once

#include "ui/views/PianoRollRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a piano roll's keyboard strip, level with its rows: piano keys with the names of the
    white ones, or (folded, or rows under 4 pixels) one named bar per row. The pressed key is
    lit. */
class PianoRollKeyboard
{
public:
    static void paint (juce::Graphics&, juce::Rectangle<int> strip, const PianoRollRows&, int pressedKeyPitch);

private:
    static void paintFoldedKeys (juce::Graphics&, juce::Rectangle<int> strip, const PianoRollRows&, const PianoRollRows::Layout&,
                                 int pressedKeyPitch);
    static void paintPianoKeys (juce::Graphics&, juce::Rectangle<int> strip, const PianoRollRows&, const PianoRollRows::Layout&,
                                int pressedKeyPitch);
    static void paintPressedKey (juce::Graphics&, juce::Rectangle<int> strip, const PianoRollRows&, const PianoRollRows::Layout&,
                                 int pressedKeyPitch);
};

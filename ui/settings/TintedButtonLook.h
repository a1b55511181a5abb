#pragma once

#include "ui/widgets/OrvantisLookAndFeel.h"

/** The window's theme for buttons that carry a colour of their own: a button whose background or
    text colour was set on it (the notice's Download, the change-log links) is drawn in that
    colour; a transparent background draws no face and no outline, like a link. Every other button
    looks exactly as the theme draws it. */
class TintedButtonLook : public OrvantisLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

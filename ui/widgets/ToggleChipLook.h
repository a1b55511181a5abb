#pragma once

#include "ui/widgets/OrvantisLookAndFeel.h"

/** The window's theme for text buttons drawn in colours of their own, such as a row of chips of
    which one is on: the face in the button's colour, with its "on" colour laid over it while the
    button is on or pressed, and the text in the button's "on" or "off" text colour. The shape,
    outline and text layout are the theme's; a disabled button is drawn at half strength as the
    theme draws it. */
class ToggleChipLook : public OrvantisLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

protected:
    juce::Colour getButtonTextColour (const juce::TextButton&) const override;
};

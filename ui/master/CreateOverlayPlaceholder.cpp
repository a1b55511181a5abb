/*
 * Draws a caption above a close button and hands both ways of closing, the button and Escape, to
 * onClose; it does not hide itself.
 */
#include "ui/master/CreateOverlayPlaceholder.h"

CreateOverlayPlaceholder::CreateOverlayPlaceholder()
{
    setWantsKeyboardFocus (true);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

CreateOverlayPlaceholder::~CreateOverlayPlaceholder() = default;

void CreateOverlayPlaceholder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colour (0xff808080));
    g.setFont (juce::Font (13.0f));
    g.drawText ("Create from scratch arrives in a later version", getLocalBounds().reduced (12).withTrimmedBottom (30),
                juce::Justification::centred, true);
}

void CreateOverlayPlaceholder::resized()
{
    // The button's top is 34 pixels above the bottom edge, and the caption's area ends 42 above
    // it, so they do not overlap.
    closeButton.setBounds (getWidth() / 2 - 40, getHeight() - 34, 80, 24);
}

bool CreateOverlayPlaceholder::keyPressed (const juce::KeyPress& key)
{
    // Without a handler Escape stays unused and goes on to the parent.
    if (key == juce::KeyPress::escapeKey && onClose != nullptr)
    {
        onClose();
        return true;
    }
    return false;
}

/*
 * Paints the delete button by its current text alone: setting undoText switches to the red word
 * without an icon, and any other text brings the icon and label back.
 */
#include "ui/generations/TrashButton.h"

TrashButton::TrashButton (const juce::String& text, const void* pngData, int pngSize) : IconTextButton (text, pngData, pngSize) {}

TrashButton::~TrashButton() = default;

void TrashButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    drawBackground (g, *this, highlighted, down);

    if (getButtonText() == undoText)
    {
        g.setColour (juce::Colour (0xffff0000));
        g.setFont (juce::Font (12.0f));
        g.drawText (undoText, getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    drawCenteredIconAndText (g, getLocalBounds().toFloat(), getIcon(), getButtonText());
}

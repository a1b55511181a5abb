#include "ui/quick/ChordFitIconButton.h"

ChordFitIconButton::ChordFitIconButton() = default;

ChordFitIconButton::~ChordFitIconButton() = default;

void ChordFitIconButton::paintIcon (juce::Graphics& g)
{
    if (icon.isValid())
        g.drawImage (icon, getLocalBounds().reduced (4).toFloat(), juce::RectanglePlacement::centred);
}

#include "ui/master/MasterHeaderButtons.h"

#include <BinaryData.h>

namespace
{
std::unique_ptr<juce::Drawable> gearImage (float opacity)
{
    auto image = std::make_unique<juce::DrawableImage>();
    image->setImage (juce::ImageCache::getFromMemory (BinaryData::gear_png, BinaryData::gear_pngSize));
    image->setOpacity (opacity);
    return image;
}
} // namespace

void MasterHeaderButtons::addTo (juce::Component& parent)
{
    helpButton.setTooltip ("Show Orvantis help");
    parent.addAndMakeVisible (helpButton);

    settingsButton.setTooltip ("Open settings");
    settingsButton.setEdgeIndent (0);
    settingsButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    settingsButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    const auto normal = gearImage (0.6f), over = gearImage (0.8f), down = gearImage (1.0f);
    settingsButton.setImages (normal.get(), over.get(), down.get());
    parent.addAndMakeVisible (settingsButton);

    helpButton.getProperties().set ("fontSize", 18.0);

    testMidiButton.setTooltip ("Load test MIDI patterns");
    parent.addAndMakeVisible (testMidiButton);
}

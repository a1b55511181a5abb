/*
 * Adds the help, settings and test buttons to a parent component with their tooltips, and draws
 * the gear from an embedded PNG.
 */
#include "ui/master/MasterHeaderButtons.h"

#include "ui/widgets/IconFaces.h"

#include <BinaryData.h>

namespace
{
std::unique_ptr<juce::Drawable> gearImage (float opacity)
{
    auto image = std::make_unique<juce::DrawableImage>();
    // The image comes from JUCE's shared cache, so the gear's faces can use one decoded picture
    // and differ only in opacity.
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
    IconFaces::apply (settingsButton, gearImage);
    parent.addAndMakeVisible (settingsButton);

    helpButton.getProperties().set ("fontSize", 18.0);

    testMidiButton.setTooltip ("Load test MIDI patterns");
    parent.addAndMakeVisible (testMidiButton);
}

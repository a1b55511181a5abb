/*
 * Builds a fixed-size, always-on-top window around a painted caption and lets it destroy itself
 * when closed.
 */
#include "ui/master/SettingsWindowPlaceholder.h"

#include "settings/OVLogger.h"

namespace
{
class Caption : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff232323));
        g.setColour (juce::Colour (0xffe8e8e8));
        g.setFont (juce::Font (14.0f));
        g.drawText ("Settings arrive in a later version", getLocalBounds(), juce::Justification::centred, true);
    }
};
} // namespace

SettingsWindowPlaceholder::SettingsWindowPlaceholder (juce::Component& opener)
    : juce::DocumentWindow ("Settings", juce::Colour (0xff232323), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setAlwaysOnTop (true);
    // The window owns the caption and deletes it; false keeps the window from taking its size from
    // the content, which sets none.
    setContentOwned (new Caption(), false);
    centreAroundComponent (&opener, 500, 500);
}

SettingsWindowPlaceholder::~SettingsWindowPlaceholder() = default;

void SettingsWindowPlaceholder::closeButtonPressed()
{
    OVLogger::getInstance()->logDebug ("SettingsWindow: Closed");
    if (onClose)
        onClose();
    // Comes last, since no member may be touched afterwards. The window must have been created
    // with new, and onClose must not delete it.
    delete this;
}

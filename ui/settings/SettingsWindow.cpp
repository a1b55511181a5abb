/*
 * Runs the settings window from opening to deletion. It owns its content and, through a safe
 * pointer, at most one provider window, whose closing makes the AI page reload.
 */
#include "ui/settings/SettingsWindow.h"

#include "settings/OVLogger.h"
#include "ui/ai/LLMConfigWindow.h"
#include "ui/settings/SettingsContent.h"

#include <algorithm>

SettingsWindow::SettingsWindow (juce::Component& opener)
    : juce::DocumentWindow ("Settings", juce::Colour (0xff232323), juce::DocumentWindow::closeButton, false),
      makeProviderWindow ([] (juce::Component& owner, std::function<void()> onClosed) -> juce::DocumentWindow*
                          { return LLMConfigWindow::showFor (owner, std::move (onClosed)); }),
      scaleFactor (std::max (1.0f, juce::Component::getApproximateScaleFactorForComponent (&opener)))
{
    content = new SettingsContent (this);
    // The window takes ownership here; `content` remains as a typed pointer to it.
    setContentOwned (content, false);
    setResizable (false, false);
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    // Done here and not by the base constructor, where the getDesktopScaleFactor() override would
    // not yet apply.
    addToDesktop();
    centreAroundComponent (&opener, width, height);
    setVisible (true);
}

SettingsWindow::~SettingsWindow()
{
    // The pointer is null if that window has already gone, and deleting null does nothing.
    delete providerWindow.getComponent();
    clearContentComponent();
}

void SettingsWindow::openProviderWindow()
{
    if (providerWindow != nullptr)
    {
        providerWindow->toFront (true);
        return;
    }

    if (! makeProviderWindow)
        return;

    providerWindow = makeProviderWindow (*this,
                                         [safe = juce::Component::SafePointer<SettingsWindow> (this)]
                                         {
                                             if (safe != nullptr)
                                                 safe->getContent().getAIPage().loadProvidersFromConfig();
                                         });
}

void SettingsWindow::closeButtonPressed()
{
    OVLogger::getInstance()->logDebug ("SettingsWindow: Closed");
    if (onClose)
        onClose();
    // The window must be on the heap, and nothing may use it after this call.
    delete this;
}

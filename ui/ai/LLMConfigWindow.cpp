/*
 * Ties the life of a single provider window to the component it was opened from. The opening call
 * either raises the window already there or builds one, whose constructor fills the form, goes
 * onto the desktop and starts listening to the opener. The close button and the opener's deletion
 * both end in delete this, so the destructor does the teardown for either path.
 */
#include "ui/ai/LLMConfigWindow.h"

#include "settings/OVLogger.h"
#include "ui/ai/LLMConfigContent.h"
#include "ui/ai/ProviderWindowAlerts.h"

namespace
{
juce::Component::SafePointer<LLMConfigWindow>& openWindow()
{
    // The pointer turns null by itself when the window is deleted, so nothing has to reset it and
    // the next opening builds a fresh window.
    static juce::Component::SafePointer<LLMConfigWindow> window;
    return window;
}

/** The opener's scale, never below 1: the window must not come out smaller than its opener. */
float scaleFactorFor (juce::Component& opener)
{
    return juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (&opener));
}
} // namespace

LLMConfigWindow* LLMConfigWindow::showFor (juce::Component& opener, std::function<void()> onClose)
{
    if (auto* open = openWindow().getComponent())
    {
        if (onClose)
            open->onClose = std::move (onClose);
        open->toFront (true);
        return open;
    }

    auto* window = new LLMConfigWindow (opener);
    openWindow() = window;
    window->onClose = std::move (onClose);
    window->setVisible (true);
    window->toFront (true);
    return window;
}

LLMConfigWindow* LLMConfigWindow::getOpenWindow()
{
    return openWindow().getComponent();
}

LLMConfigWindow::LLMConfigWindow (juce::Component& openerToWatch)
    : juce::DocumentWindow ("Configure AI/LLM Providers", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, false),
      scaleFactor (scaleFactorFor (openerToWatch)),
      opener (&openerToWatch)
{
    content = new ConfigContent (this, jobs);
    content->loadProviders();
    content->updateEndpointPlaceholder();
    setContentOwned (content, false);

    setResizable (true, true);
    setResizeLimits (600, 350, 2000, 2000);
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    // The base class was constructed without a desktop window, as a virtual call made there could
    // not reach getDesktopScaleFactor below; by now scaleFactor is set and the override answers.
    addToDesktop();
    centreAroundComponent (&openerToWatch, defaultWidth, defaultHeight);

    openerToWatch.addComponentListener (this);
}

LLMConfigWindow::~LLMConfigWindow()
{
    // A test still running is cancelled, and its result is dropped, before the form goes; the
    // form goes before the job owner it refers to.
    jobs.retire();
    clearContentComponent();
    ProviderWindowAlerts::dismissOpenAlerts();

    if (auto* watched = opener.getComponent())
        watched->removeComponentListener (this);
}

float LLMConfigWindow::getDesktopScaleFactor() const
{
    return scaleFactor;
}

void LLMConfigWindow::closeButtonPressed()
{
    if (onClose)
        onClose();

    setVisible (false);
    delete this;
}

void LLMConfigWindow::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    // Cleared so that the destructor skips its own listener removal on a component already being
    // destroyed.
    opener = nullptr;
    delete this;
}

/*
 * Builds the four settings pages and puts them in the tab strip, which shows but doesn't own them.
 * Requests go up to the settings window: the AI page's through a safe pointer, Escape by searching
 * the parents.
 */
#include "ui/settings/SettingsContent.h"

#include "ui/settings/AboutTabContent.h"
#include "ui/settings/SettingsWindow.h"

namespace
{
const juce::Colour pageColour (0xff242424);
} // namespace

std::unique_ptr<juce::Component> SettingsContent::makeAboutPage()
{
    return std::make_unique<AboutTabContent>();
}

SettingsContent::SettingsContent (SettingsWindow* window)
{
    setLookAndFeel (&theme);

    aiPage = std::make_unique<AITabContent>();
    aiPage->loadProvidersFromConfig();
    // With a null window, or one since deleted, the request does nothing.
    aiPage->onConfigureProviders = [safe = juce::Component::SafePointer<SettingsWindow> (window)]
    {
        if (safe != nullptr)
            safe->openProviderWindow();
    };

    generalPage = std::make_unique<GeneralTabContent>();
    drumsPage = std::make_unique<DrumsTabContent>();
    aboutPage = makeAboutPage();

    tabs.setTabBarDepth (tabDepth);
    // The false keeps the strip from deleting the page, which the unique_ptr member owns.
    tabs.addTab ("General", pageColour, generalPage.get(), false);
    tabs.addTab ("Drums", pageColour, drumsPage.get(), false);
    tabs.addTab ("AI", pageColour, aiPage.get(), false);
    tabs.addTab ("About", pageColour, aboutPage.get(), false);
    addAndMakeVisible (tabs);

    setWantsKeyboardFocus (true);
}

SettingsContent::~SettingsContent()
{
    // The strip lets go of the pages before they go.
    tabs.clearTabs();
    // The theme is a member, so it must be detached before it is destroyed.
    setLookAndFeel (nullptr);
}

void SettingsContent::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
}

bool SettingsContent::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown()
        || modifiers.isCommandDown())
        return false;

    // Closing deletes the window and this content with it, so no member may be touched afterwards.
    // Escape counts as handled even without a window.
    if (auto* window = findParentComponentOfClass<SettingsWindow>())
        window->closeButtonPressed();
    return true;
}

void SettingsContent::resized()
{
    tabs.setBounds (getLocalBounds());
}

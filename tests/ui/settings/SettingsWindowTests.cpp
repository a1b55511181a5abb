/*
 * Tests the settings window as the master panel opens it: its pages and keys, its scale factor,
 * and the provider window it opens in turn. Most tests create real desktop windows and are skipped
 * without a display; one builds the content alone and runs anywhere. Clicks are posted, so
 * messages are pumped before a window is looked up. Windows that should disappear are watched
 * through safe pointers, which turn null when the component is deleted and so stay valid to test
 * afterwards.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/settings/XErrorTolerance.h"
#include "ui/ai/LLMConfigContent.h"
#include "ui/ai/LLMConfigWindow.h"
#include "ui/master/LeftPanel.h"
#include "ui/settings/SettingsContent.h"
#include "ui/settings/SettingsWindow.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
struct OpenedFromThePanel
{
    // Declared before the panel, which is built from it, so that the panel is destroyed first.
    OrvantisAudioProcessor processor;
    std::unique_ptr<LeftPanel> panel = std::make_unique<LeftPanel> (processor);

    OpenedFromThePanel()
    {
        // Comes before the click, because the click is what creates the desktop window.
        tolerateRefusedWindowHints();
        panel->setSize (450, 800);
        panel->getSettingsButton().triggerClick();
        runPendingMessages();
    }
};
} // namespace

TEST (SettingsWindow, TheSettingsButtonOpensOneWindowWithFourPagesAndEscapeClosesItFromAnyPage)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the settings window (the test command runs under xvfb-run)";

    OpenedFromThePanel rig;
    // Closing deletes the window, so a plain pointer would dangle in the checks at the end.
    juce::Component::SafePointer<SettingsWindow> window (rig.panel->getSettingsWindow());
    ASSERT_NE (window.getComponent(), nullptr);
    EXPECT_EQ (window->getName(), "Settings");
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 500);
    EXPECT_GE (window->getDesktopScaleFactor(), 1.0f);

    auto& tabs = window->getContent().getTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "General", "Drums", "AI", "About" }));
    EXPECT_EQ (tabs.getTabbedButtonBar().getThickness(), SettingsContent::tabDepth);

    for (int page = 0; page < tabs.getNumTabs(); ++page)
    {
        tabs.getTabbedButtonBar().getTabButton (page)->triggerClick();
        runPendingMessages();
        EXPECT_EQ (tabs.getCurrentTabIndex(), page);

        // Escape closes only when pressed alone. With Shift, Ctrl or Alt the key is reported as
        // not consumed and the window stays, as it does for an ordinary letter.
        for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
            EXPECT_FALSE (window->getContent().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, modifier, 0)));
        EXPECT_FALSE (window->getContent().keyPressed (juce::KeyPress ('a')));
        ASSERT_NE (window.getComponent(), nullptr) << "left open";
    }

    // The window is gone by the time this call returns, with no messages pumped in between. The
    // result is still true, so nobody else gets to handle the key.
    EXPECT_TRUE (window->getContent().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (window.getComponent(), nullptr);
    EXPECT_EQ (rig.panel->getSettingsWindow(), nullptr);
}

TEST (SettingsWindow, AContentWithoutAWindowConsumesEscapeAndItsPagesBelongToIt)
{
    // With no window there is nothing to close, yet Escape still counts as handled.
    SettingsContent content (nullptr);
    // Setting the size lays out the tabs, which gives the page the bounds checked further down.
    content.setSize (500, 500);
    EXPECT_TRUE (content.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    auto& tabs = content.getTabs();
    EXPECT_EQ (tabs.getTabContentComponent (0), &content.getGeneralPage());
    EXPECT_EQ (tabs.getTabContentComponent (1), &content.getDrumsPage());
    EXPECT_EQ (tabs.getTabContentComponent (2), &content.getAIPage());
    EXPECT_EQ (tabs.getTabContentComponent (3), &content.getAboutPage());
    EXPECT_GE (content.getGeneralPage().getX(), SettingsContent::tabDepth) << "the page sits beside the strip";
    EXPECT_LE (content.getGeneralPage().getRight(), 500);
}

TEST (SettingsWindow, ItsScaleFactorIsThePanelsFixedAtOpeningButNeverBelowOne)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the settings window (the test command runs under xvfb-run)";

    // A panel at half size would ask for 0.5 and is raised to 1.0, while 1.5 passes through
    // unchanged.
    for (const auto& [panelScale, expected] : { std::pair { 0.5f, 1.0f }, std::pair { 1.5f, 1.5f } })
    {
        OrvantisAudioProcessor processor;
        LeftPanel panel (processor);
        panel.setSize (450, 800);
        // Has to be set before the window is shown, since the scale is read once at that moment.
        panel.setTransform (juce::AffineTransform::scale (panelScale));
        tolerateRefusedWindowHints();
        panel.showSettingsWindow();
        ASSERT_NE (panel.getSettingsWindow(), nullptr);
        EXPECT_FLOAT_EQ (panel.getSettingsWindow()->getDesktopScaleFactor(), expected) << panelScale;

        // A window that kept following its panel would now report 2.0 in both passes.
        panel.setTransform (juce::AffineTransform::scale (2.0f));
        EXPECT_FLOAT_EQ (panel.getSettingsWindow()->getDesktopScaleFactor(), expected) << "fixed when it opened";
    }
}

TEST (SettingsWindow, ConfigureOpensOneProviderWindowWhoseClosingRelistsTheProvidersAndWhichGoesWithIt)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the settings window (the test command runs under xvfb-run)";

    OpenedFromThePanel rig;
    auto* window = rig.panel->getSettingsWindow();
    ASSERT_NE (window, nullptr);

    int made = 0;
    std::function<void()> closed;
    // Stands in for the real provider window: it counts how often one is made and keeps the
    // closing callback, so the test can fire it at a chosen moment. The new window is handed over
    // as a plain pointer and the test never deletes it.
    window->makeProviderWindow = [&] (juce::Component&, std::function<void()> onClosed)
    {
        ++made;
        closed = std::move (onClosed);
        auto* providers = new juce::DocumentWindow ("Providers", juce::Colours::black, 0);
        providers->setSize (200, 100);
        providers->addToDesktop();
        return providers;
    };

    auto& configure = window->getContent().getAIPage().getConfigureButton();
    configure.triggerClick();
    runPendingMessages();
    // The second click finds the provider window still open, so the factory must not run again.
    configure.triggerClick();
    runPendingMessages();
    EXPECT_EQ (made, 1) << "an open provider window is brought to the front";
    juce::Component::SafePointer<juce::DocumentWindow> providers (window->getProviderWindow());
    ASSERT_NE (providers.getComponent(), nullptr);

    // Added behind the page's back. The count taken next still lacks it, and the list grows by one
    // only when the closing callback runs.
    SettingsManager::getInstance()->addProvider ({ "added", "Added Later", "gemini", "", "m", "", true });
    const auto before = window->getContent().getAIPage().getProviderBox().getNumItems();
    ASSERT_TRUE (closed != nullptr);
    closed();
    EXPECT_EQ (window->getContent().getAIPage().getProviderBox().getNumItems(), before + 1);

    window->closeButtonPressed();
    EXPECT_EQ (providers.getComponent(), nullptr) << "closed with the settings window";
}

// The provider window's alert is modal to the plug-in's windows: closing the provider window
// over it must not leave it behind, keeping the settings page's provider list from every click.
TEST (SettingsWindow, AProviderWindowClosedOverItsAlertLeavesTheProviderListOpenToClicks)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the settings window (the test command runs under xvfb-run)";

    OpenedFromThePanel rig;
    auto* window = rig.panel->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto& page = window->getContent().getAIPage();

    page.getConfigureButton().triggerClick();
    runPendingMessages();
    // This time the factory is left alone, so the window should be the real one; the cast gives
    // null for any other type.
    auto* providers = dynamic_cast<LLMConfigWindow*> (window->getProviderWindow());
    ASSERT_NE (providers, nullptr);

    // Saving in the freshly opened window brings up its alert, as the count below confirms.
    providers->getContent().onSaveClicked();
    // Alerts are top-level windows, so walking the desktop's components finds them without a
    // pointer to the alert itself.
    const auto alertsShown = []
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            count += dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
        return count;
    };
    ASSERT_EQ (alertsShown(), 1);
    ASSERT_TRUE (page.getProviderBox().isCurrentlyBlockedByAnotherModalComponent());

    // Closed from its title bar, which the alert does not block.
    providers->closeButtonPressed();

    // The block must be lifted as soon as the provider window closes. The alert itself may take a
    // few more messages to vanish, so the loop is run for that.
    EXPECT_FALSE (page.getProviderBox().isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return alertsShown() == 0; }));
    clickAt (page.getProviderBox(), page.getProviderBox().getLocalBounds().getCentre());
    // The opened list is itself modal, so exactly one modal component means that the list is up
    // and the alert no longer counts.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }))
        << "the provider list opens";
    // Takes the open list down again so that no modal popup outlives the test.
    page.getProviderBox().hidePopup();
}

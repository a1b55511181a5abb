#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/settings/XErrorTolerance.h"
#include "ui/master/LeftPanel.h"
#include "ui/settings/SettingsContent.h"
#include "ui/settings/SettingsWindow.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
struct OpenedFromThePanel
{
    OrvantisAudioProcessor processor;
    std::unique_ptr<LeftPanel> panel = std::make_unique<LeftPanel> (processor);

    OpenedFromThePanel()
    {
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

        for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
            EXPECT_FALSE (window->getContent().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, modifier, 0)));
        EXPECT_FALSE (window->getContent().keyPressed (juce::KeyPress ('a')));
        ASSERT_NE (window.getComponent(), nullptr) << "left open";
    }

    EXPECT_TRUE (window->getContent().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (window.getComponent(), nullptr);
    EXPECT_EQ (rig.panel->getSettingsWindow(), nullptr);
}

TEST (SettingsWindow, AContentWithoutAWindowConsumesEscapeAndItsPagesBelongToIt)
{
    SettingsContent content (nullptr);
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

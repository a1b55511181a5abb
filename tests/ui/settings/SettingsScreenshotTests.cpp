// The settings window's pages and its switch in both states as PNGs under build/<dir>/screenshots/,
// reached as a user reaches them: the master panel's settings button, then the tabs.

#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "tests/ui/ShownEditor.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/settings/XErrorTolerance.h"
#include "ui/master/LeftPanel.h"
#include "ui/settings/SettingsContent.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr juce::uint32 pageBackground = 0xff242424;
constexpr juce::uint32 trackOn = 0xffff8c00;
constexpr juce::uint32 trackOff = 0xff5a5a5a;

void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The window at its default size, its settings window opened with a click on the master
    panel's settings button. */
struct Rig
{
    Rig()
    {
        tolerateRefusedWindowHints();
        ShownEditor::click (panel->getSettingsButton());
        runPendingMessages();
    }

    ~Rig() { shown.editor.reset(); }

    SettingsContent& content() { return panel->getSettingsWindow()->getContent(); }

    juce::Image showPage (int index)
    {
        ShownEditor::click (*content().getTabs().getTabbedButtonBar().getTabButton (index));
        runPendingMessages();
        return render (content());
    }

    ShownEditor shown;
    LeftPanel* panel = &shown.master();
};
} // namespace

TEST (SettingsWindowScreenshots, EveryPageAsTheWindowShowsIt)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the settings window (the test command runs under xvfb-run)";

    Rig rig;
    ASSERT_NE (rig.panel->getSettingsWindow(), nullptr);

    const char* names[] = { "General", "Drums", "AI", "About" };
    for (int i = 0; i < 4; ++i)
    {
        const auto shot = rig.showPage (i);
        EXPECT_EQ (shot.getWidth(), SettingsWindow::width);
        EXPECT_EQ (shot.getHeight(), SettingsWindow::height);
        EXPECT_EQ (argbAt (shot, 480, 480), pageBackground) << names[i];
        save (shot, juce::String ("SettingsWindow-") + names[i] + "-page");
    }
}

TEST (SettingsWindowScreenshots, TheTooltipsSwitchOnAndAfterAClickOff)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the settings window (the test command runs under xvfb-run)";

    Rig rig;
    ASSERT_NE (rig.panel->getSettingsWindow(), nullptr);
    rig.showPage (0);
    auto& toggle = rig.content().getGeneralPage().getTooltipsToggle();

    const auto on = render (toggle);
    EXPECT_EQ (on.getWidth(), 50);
    EXPECT_EQ (on.getHeight(), 24);
    EXPECT_EQ (argbAt (on, 10, 12), trackOn);
    EXPECT_EQ (argbAt (on, 38, 12), 0xffffffffu) << "the knob at the right end";
    save (on, "SettingsToggle-on");

    clickAt (toggle, { 25, 12 });
    const auto off = render (toggle);
    EXPECT_EQ (argbAt (off, 40, 12), trackOff);
    EXPECT_EQ (argbAt (off, 12, 12), 0xffffffffu) << "the knob at the left end";
    save (off, "SettingsToggle-off");
    save (render (rig.content()), "SettingsWindow-General-page-tooltips-off");
}

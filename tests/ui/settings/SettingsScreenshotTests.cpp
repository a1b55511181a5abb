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

/** A close-up of a control cut from the settings window's page where it shows it, 8 pixels of
    the page around it; colours are read at points of the control. */
struct CloseUp
{
    juce::Image image;
    juce::Point<int> origin;

    juce::uint32 at (int x, int y) const { return argbAt (image, origin.x + x, origin.y + y); }
};

CloseUp closeUp (juce::Component& page, juce::Component& control)
{
    const auto bounds = page.getLocalArea (&control, control.getLocalBounds());
    const auto area = bounds.expanded (8).getIntersection (page.getLocalBounds());
    return { page.createComponentSnapshot (area, true, 1.0f), bounds.getPosition() - area.getPosition() };
}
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

    EXPECT_EQ (toggle.getWidth(), 50);
    EXPECT_EQ (toggle.getHeight(), 24);
    const auto on = closeUp (rig.content(), toggle);
    EXPECT_EQ (on.at (10, 12), trackOn);
    EXPECT_EQ (on.at (38, 12), 0xffffffffu) << "the knob at the right end";
    save (on.image, "SettingsToggle-on");

    clickAt (toggle, { 25, 12 });
    const auto off = closeUp (rig.content(), toggle);
    EXPECT_EQ (off.at (40, 12), trackOff);
    EXPECT_EQ (off.at (12, 12), 0xffffffffu) << "the knob at the left end";
    save (off.image, "SettingsToggle-off");
    save (render (rig.content()), "SettingsWindow-General-page-tooltips-off");
}

/*
 * Loads the real master bundle into a host window, clicks the settings button at a fixed pixel and
 * then looks for the "Settings" window through X itself. From there the tests have two kinds of
 * evidence: pixels captured from the windows and, in the first test, the value saved in
 * config.json. Clicks take effect later, so results are awaited with runMessageLoopUntil(). Both
 * tests end by detaching the editor, destroying it while the plug-in stays loaded, and waiting for
 * the Settings window to go.
 */
#include "EditorClicks.h"
#include "PluginHost.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

using namespace orvantis::test;

#if JUCE_LINUX
namespace
{
/** The bundle's top-level X window titled "Settings"; 0 while there is none. */
::Window findSettingsWindow()
{
    // A connection of its own for each call, closed again below, since the tests call this
    // repeatedly while they wait.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;

    ::Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        // Looks at direct children of the root window and stops at the first match.
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes {};
            XTextProperty name {};
            // An unmapped window is passed over, so a hidden Settings window counts as gone.
            const bool viewable = XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
            if (viewable && XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                if (juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems) == "Settings")
                    found = children[i];
                // Xlib allocates the title, so it is freed whether or not it matched.
                XFree (name.value);
            }
        }
        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return found;
}

void* handleOf (::Window window)
{
    // An X window id is an integer; it is widened to pointer size before it becomes the handle.
    return (void*) (juce::pointer_sized_uint) window;
}

/** The front tab of the strip is tinted orange; the others are grey. */
bool isFrontTab (const juce::Image& shot, int tab)
{
    // Tabs are 21 px apart: tab 2 is sampled at y = 10 + 42 = 52. Grey has nearly equal channels,
    // so it fails the margin of 40 between red and blue.
    const auto colour = shot.getPixelAt (2, 10 + 21 * tab);
    return colour.getRed() > colour.getBlue() + 40;
}

juce::var savedTooltipsSetting()
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
    // A missing file or key gives a void var, which the first test tells apart from a stored
    // false.
    return juce::JSON::parse (file.loadFileAsString())["tooltipsEnabled"];
}

} // namespace

TEST (SettingsWindowInHost, TheSettingsButtonOpensTheWindowWhosePagesSwitchAndWhoseTooltipsSwitchIsSaved)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    HostWindow shown (*plugin);
    ASSERT_TRUE (shown.drawn);

    // The master panel's settings button, in the header's top row.
    shown.click ({ 361, 17 });
    ::Window settings = 0;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (settings = findSettingsWindow()) != 0; })) << "no Settings window";
    tolerateXErrors();

    juce::Image shot;
    // Leaves the last capture in shot, so the loop below can check the other tabs on the same
    // picture.
    const auto drawnWithFront = [&] (int tab)
    {
        return runMessageLoopUntil (
            [&]
            {
                shot = captureWindow (handleOf (settings));
                return shot.isValid() && shot.getWidth() == 500 && isFrontTab (shot, tab);
            });
    };
    ASSERT_TRUE (drawnWithFront (0)) << "the window opens on General";

    const char* pages[] = { "General", "Drums", "AI", "About" };
    // General is already in front, so it comes last: each click then changes the page, and General
    // is showing for the switch clicked below.
    for (int tab : { 1, 2, 3, 0 })
    {
        clickInWindow (handleOf (settings), { 40, 10 + 21 * tab });
        EXPECT_TRUE (drawnWithFront (tab)) << pages[tab];
        for (int other = 0; other < 4; ++other)
            EXPECT_TRUE (other == tab || ! isFrontTab (shot, other)) << pages[tab] << " shows, not " << pages[other];
    }

    // Nothing saved yet counts as on, so a false read later must come from the click.
    EXPECT_TRUE (savedTooltipsSetting().isVoid() || (bool) savedTooltipsSetting());
    clickInWindow (handleOf (settings), { 458, 80 });
    EXPECT_TRUE (runMessageLoopUntil ([] { return savedTooltipsSetting() == juce::var (false); })) << "the switch saved off at once";
    EXPECT_TRUE (runMessageLoopUntil (
        [&] { return (shot = captureWindow (handleOf (settings))).isValid() && shot.getPixelAt (470, 80).getRed() < 150; }))
        << "the switch is drawn off";
    saveScreenshot (shot, "Host-SettingsWindow-General-tooltips-off");

    // The editor leaves the window before it is destroyed, so the window is not left holding a
    // deleted component.
    shown.window->clearContentComponent();
    drainWindowEvents (shown.window->getWindowHandle());
    shown.editor.reset();
    runPendingMessages();
    EXPECT_TRUE (runMessageLoopUntil ([] { return findSettingsWindow() == 0; })) << "the window goes with the plug-in's window";
}

TEST (SettingsWindowInHost, AtScaleTwoTheSettingsButtonOfTheNarrowestMasterPanelOpensTheWindow)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    // The window saved at its smallest width, 400, opens with the master panel at its
    // narrowest, 300, where the idle title shares the top row with the gear and help buttons.
    auto config =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
    // The config has to be on disk before the plug-in loads and its editor opens at the saved
    // size.
    ASSERT_TRUE (config.getParentDirectory().createDirectory());
    ASSERT_TRUE (config.replaceWithText (R"({ "ui": { "windowWidth": 400, "windowHeight": 300, "separatorRatio": 0.5 } })"));

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    HostWindow shown (*plugin, HostWindow::Wait::briefly);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_EQ (shown.editor->getWidth(), 400);
    shown.editor->setScaleFactor (2.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.editor->getWidth() == 800 && shown.editor->getHeight() == 600; }))
        << shown.editor->getWidth() << "x" << shown.editor->getHeight();
    drainWindowEvents (shown.window->getWindowHandle());
    // At scale two, (760, 594) is (380, 297) in the editor's units, near the bottom right corner,
    // so the enlarged editor is drawn out to there before the click.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.pixelAt ({ 760, 594 }).getARGB() == 0xff1a1a1au; })) << "the status strip drawn";

    saveScreenshot (captureWindow (shown.window->getWindowHandle()), "Host-MasterEditor-narrowest-scale-2");

    // The gear keeps its 30 units left of the help button: its middle, (211, 17), twice over.
    shown.click ({ 422, 34 });
    EXPECT_TRUE (runMessageLoopUntil ([] { return findSettingsWindow() != 0; })) << "no Settings window";

    shown.window->clearContentComponent();
    drainWindowEvents (shown.window->getWindowHandle());
    shown.editor.reset();
    runPendingMessages();
    EXPECT_TRUE (runMessageLoopUntil ([] { return findSettingsWindow() == 0; }));
}
#endif

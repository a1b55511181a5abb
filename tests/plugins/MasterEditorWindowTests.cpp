#include "EditorClicks.h"
#include "PluginHost.h"
#include "WindowManager.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace orvantis::test;

namespace
{
/** The room the window leaves on the screen, in its own units, for the host's frame around it. */
constexpr int hostFrameAllowance = 64;

/** Resident memory of this process in kB, or 0 where it cannot be read. */
juce::int64 residentKilobytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("VmRSS:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue();
}
} // namespace

TEST (MasterEditorWindow, TheHostShowsTheRealWindow)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    HostWindow shown (*plugin, HostWindow::Wait::briefly);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.window->isShowing());
    EXPECT_EQ (shown.editor->getWidth(), 900);
    EXPECT_EQ (shown.editor->getHeight(), 600);

    // The separator between the panels and the status strip along the bottom, as drawn (the
    // bundle paints its own X window, which on a loaded machine lags behind the host's).
    runMessageLoopUntil ([&] { return shown.pixelAt ({ 700, 592 }).getARGB() == 0xff1a1a1au; });
    EXPECT_EQ (shown.pixelAt ({ 452, 300 }).getARGB(), 0xff3a3a3au);
    EXPECT_EQ (shown.pixelAt ({ 700, 592 }).getARGB(), 0xff1a1a1au);
    EXPECT_EQ (shown.pixelAt ({ 700, 300 }).getARGB(), 0xff1a1a1au); // the empty generations table

    const auto shot = captureWindow (shown.window->getWindowHandle());
    auto file = juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile ("Host-MasterEditor-default.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
}

namespace
{
void writeShot (const juce::Image& shot, const juce::String& name)
{
    auto file = juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
}

/** Waits until the window shows the status strip's ground near the editor's bottom right, which
    the bundle paints last after a resize; returns the window then. */
juce::Image shotOnceDrawn (HostWindow& shown)
{
    drainWindowEvents (shown.window->getWindowHandle());
    const auto corner = [&] { return juce::Point<int> (shown.editor->getWidth() - 40, shown.editor->getHeight() - 6); };
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shown.pixelAt (corner()).getARGB() == 0xff1a1a1au; }));
    return captureWindow (shown.window->getWindowHandle());
}
} // namespace

TEST (MasterEditorWindow, TheHostShowsTheSmallestWindowAndTheWindowAtScaleTwo)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    {
        // The host's scale doubles every pixel; at 2.0 the default window would outgrow Xvfb's
        // 1600 x 1200, so it opens at what fits with room for the host's frame, in its own units.
        // (It comes first: the smallest window below is the size the next opening restores.)
        HostWindow shown (*plugin);
        ASSERT_NE (shown.editor, nullptr);
        shown.editor->setScaleFactor (2.0f);
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        const auto width = 2 * juce::jmin (900, screen.getWidth() / 2 - hostFrameAllowance),
                   height = 2 * juce::jmin (600, screen.getHeight() / 2 - hostFrameAllowance);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.editor->getWidth() == width && shown.editor->getHeight() == height; }))
            << shown.editor->getWidth() << "x" << shown.editor->getHeight();

        // The host resizes it to 700 x 500 of its units for the shot.
        shown.editor->setSize (1400, 1000);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.editor->getWidth() == 1400 && shown.editor->getHeight() == 1000; }));
        const auto shot = shotOnceDrawn (shown);
        writeShot (shot, "Host-MasterEditor-scale-2");
        EXPECT_GE (shot.getWidth(), 1400);
        EXPECT_GE (shot.getHeight(), 1000);
        EXPECT_EQ (shown.pixelAt ({ 1400 - 40, 1000 - 12 }).getARGB(), 0xff1a1a1au) << "the status strip, twice as high";
    }
    {
        // It reopens at the size saved above, where the right panel's margin lies elsewhere: the
        // shot below waits for the window to be drawn instead.
        HostWindow shown (*plugin, HostWindow::Wait::briefly);
        ASSERT_NE (shown.editor, nullptr);
        shown.editor->setSize (400, 300);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.editor->getWidth() == 400 && shown.editor->getHeight() == 300; }));
        writeShot (shotOnceDrawn (shown), "Host-MasterEditor-smallest");
        EXPECT_EQ (shown.pixelAt ({ 360, 294 }).getARGB(), 0xff1a1a1au) << "the status strip along the bottom";
    }
    plugin.reset();
}

TEST (MasterEditorWindow, ResizesOnlyWithinItsLimits)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    HostWindow shown (*plugin, HostWindow::Wait::briefly);
    ASSERT_NE (shown.editor, nullptr);

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    for (const auto& c : { Case { 1200, 800, 1200, 800 }, Case { 3000, 100, 2000, 300 }, Case { 100, 2500, 400, 2000 } })
    {
        shown.editor->setSize (c.width, c.height);
        runMessageLoopUntil ([&] { return shown.editor->getWidth() == c.expectedWidth && shown.editor->getHeight() == c.expectedHeight; });
        EXPECT_EQ (shown.editor->getWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ (shown.editor->getHeight(), c.expectedHeight) << c.width << "x" << c.height;
    }

    shown.editor->setSize (1200, 800);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shown.editor->getWidth() == 1200; }));
    drainWindowEvents (shown.window->getWindowHandle());
    // The X server and the bundle's repaint lag behind the component's size on a loaded machine.
    runMessageLoopUntil ([&] { return shown.pixelAt ({ 1100, 792 }).getARGB() == 0xff1a1a1au; });
    EXPECT_EQ (shown.pixelAt ({ 1100, 792 }).getARGB(), 0xff1a1a1au) << "the status strip follows the new size";
}

TEST (MasterEditorWindow, OpeningAndClosingTwentyTimesLeavesNothingBehind)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);

    juce::int64 afterFirst = 0;
    for (int i = 0; i < 20; ++i)
    {
        {
            HostWindow shown (*plugin, HostWindow::Wait::briefly);
            ASSERT_NE (shown.editor, nullptr) << "opening " << i;
            ASSERT_TRUE (shown.window->isShowing());
        }
        if (i == 1)
            afterFirst = residentKilobytes();
    }

    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    if (afterFirst > 0)
    {
        EXPECT_LT (residentKilobytes() - afterFirst, 24 * 1024) << "kB grown over 18 openings";
    }

    // The window state of the last opening reached the settings file.
    const auto settings =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
    EXPECT_TRUE (settings.loadFileAsString().contains ("\"separatorRatio\""));
    plugin.reset();
}

namespace
{
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
}

juce::var savedUi()
{
    return juce::JSON::parse (settingsFile().loadFileAsString())["ui"];
}

class MasterEditorAtScale : public ::testing::TestWithParam<float>
{
};
} // namespace

// The host's scale multiplies the window; what is saved stays in the editor's own units, the
// window opens inside the screen (Xvfb's 1600x1200) with room for the host's frame, and the host
// can still resize it.
TEST_P (MasterEditorAtScale, OpensInsideTheScreenResizesAndSavesItsOwnUnits)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    const auto scale = GetParam();
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText (R"({ "ui": { "windowWidth": 1400, "windowHeight": 1100 } })"));

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    {
        HostWindow shown (*plugin, HostWindow::Wait::briefly);
        ASSERT_NE (shown.editor, nullptr);
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

        shown.editor->setScaleFactor (scale);
        const auto openWidth = juce::jmin (1400, (int) std::floor ((float) screen.getWidth() / scale) - hostFrameAllowance);
        const auto openHeight = juce::jmin (1100, (int) std::floor ((float) screen.getHeight() / scale) - hostFrameAllowance);
        const auto expectOpen = [&]
        {
            return shown.editor->getWidth() == juce::roundToInt ((float) openWidth * scale)
                && shown.editor->getHeight() == juce::roundToInt ((float) openHeight * scale);
        };
        EXPECT_TRUE (runMessageLoopUntil (expectOpen)) << shown.editor->getWidth() << "x" << shown.editor->getHeight();
        EXPECT_LE (shown.editor->getWidth(), screen.getWidth());
        EXPECT_LE (shown.editor->getHeight(), screen.getHeight());

        // A resize the host asks for lands, in screen pixels, as the editor's units times the scale.
        const auto resizedWidth = juce::roundToInt (700.0f * scale), resizedHeight = juce::roundToInt (500.0f * scale);
        shown.editor->setSize (resizedWidth, resizedHeight);
        EXPECT_TRUE (
            runMessageLoopUntil ([&] { return shown.editor->getWidth() == resizedWidth && shown.editor->getHeight() == resizedHeight; }))
            << shown.editor->getWidth() << "x" << shown.editor->getHeight();
        drainWindowEvents (shown.window->getWindowHandle());
    }

    const auto ui = savedUi();
    EXPECT_EQ ((int) ui["windowWidth"], 700);
    EXPECT_EQ ((int) ui["windowHeight"], 500);
    plugin.reset();
}

INSTANTIATE_TEST_SUITE_P (Scales, MasterEditorAtScale, ::testing::Values (1.0f, 1.5f, 2.0f),
                          [] (const auto& info) { return "x" + juce::String (info.param, 1).replaceCharacter ('.', '_').toStdString(); });

// Ardour sets its scale on the view before attaching it to its window, and the size the view
// reports then becomes both the window's size and its smallest: a window that opens larger than
// the screen can be neither reached nor resized. Under a window manager, the whole window with
// its frame opens inside the screen.
TEST (MasterEditorWindow, AScaleSetBeforeTheWindowOpensLeavesTheWholeFramedWindowOnTheScreen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    WindowManager manager;
    ASSERT_TRUE (manager.isRunning()) << "no window manager on the screen (openbox, scripts/install-dependencies.sh)";
    const auto screen = WindowManager::screenArea();

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    for (const auto scale : { 2.0f, 1.5f })
    {
        tolerateXErrors();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setScaleFactor (scale);

        juce::DocumentWindow window ("host", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        // The frame holds the whole editor at no less than its smallest size at this scale.
        const auto frame = [&] { return WindowManager::frameOnScreen (window.getWindowHandle()); };
        const auto shownWhole = [&]
        {
            const auto f = frame();
            return editor->getWidth() >= juce::roundToInt (400.0f * scale) && f.getWidth() >= editor->getWidth()
                && f.getHeight() > editor->getHeight();
        };
        EXPECT_TRUE (runMessageLoopUntil ([&] { return shownWhole() && screen.contains (frame()); }))
            << "scale " << scale << ": the framed window lies at " << frame().toString() << " on a screen of " << screen.toString()
            << ", the editor " << editor->getWidth() << "x" << editor->getHeight();

        window.clearContentComponent();
        drainWindowEvents (window.getWindowHandle());
    }
    plugin.reset();
}

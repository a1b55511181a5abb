// The Easy tab in the built bundle's window: the host plays chords from a track into the plug-in (auto-record),
// a click on the tab's Generate makes a generation, its row shows in the window's table and it
// plays from the host's next bar.

#include "EditorClicks.h"
#include "PluginHost.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace orvantis::test;

#if JUCE_LINUX
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

// Points of the 900 x 800 window (checked in-process by the Easy tab's own tests).
const juce::Point<int> easyTab { 55, 339 };
const juce::Point<int> easyGenerate { 270, 609 };
const juce::Point<int> autoRecordSwitch { 48, 98 };
const juce::Rectangle<int> rollNotes { 64, 180, 340, 110 };
const juce::Rectangle<int> firstRow { 470, 186, 420, 36 };

double samplesPerBeat()
{
    return rate * 60.0 / tempo;
}

/** Where the editor sits inside the host's window. */
juce::Point<int> editorOffset (HostWindow& shown)
{
    return shown.editor->getScreenPosition() - shown.window->getScreenPosition();
}

/** Pixels inside `area` that are neither the window's dark greys nor black. */
int colouredPixels (const juce::Image& shot, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            if (std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) - std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 40)
                ++count;
        }
    return count;
}
} // namespace

TEST (EasyTabInHost, GenerateInTheWindowMakesARowThatPlaysFromTheNextBar)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle(), rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    BlockDriver driver (*plugin, rate, blockSize);
    driver.playHead().setTempo (tempo);

    HostWindow shown (*plugin);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.drawn);
    ASSERT_TRUE (shown.resizeTo (900, 800));
    shown.click (easyTab);

    // The host plays the Test menu's four bars of triads (a chord per bar) from a track;
    // auto-record is on in a fresh installation.
    driver.playHead().setPpqPosition (0.0);
    driver.playHead().setPlaying (true);
    driver.play (testPhraseAsPlayed ("chords2.mid", rate), (juce::int64) (16.0 * samplesPerBeat()));
    // The host goes on rendering while stopped.
    driver.playHead().setPlaying (false);
    for (int i = 0; i < 4; ++i)
        driver.processBlock();

    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            drainWindowEvents (shown.window->getWindowHandle());
            const auto shot = captureWindow (shown.window->getWindowHandle());
            return shot.isValid() && colouredPixels (shot, rollNotes + editorOffset (shown)) > 200;
        }))
        << "the take shows in the roll";

    shown.click (easyGenerate);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) >= 1; })) << "the click made a generation";

    juce::Image shot;
    EXPECT_TRUE (runMessageLoopUntil (
        [&]
        {
            drainWindowEvents (shown.window->getWindowHandle());
            shot = captureWindow (shown.window->getWindowHandle());
            return shot.isValid() && colouredPixels (shot, firstRow + editorOffset (shown)) > 300;
        }))
        << "its row shows in the table";
    EXPECT_TRUE (shown.saveSettled ("Host-EasyTab-generated"));

    // The first result is armed: with auto-record off (so the start records nothing over the
    // take), the host starts two beats into bar 2 and it sounds from bar 3.
    shown.click (autoRecordSwitch);
    driver.playHead().setPpqPosition (6.0);
    driver.playHead().setPlaying (true);
    const auto start = driver.getSamplesProcessed();
    juce::int64 firstNoteOn = -1;
    for (int b = 0; b < (int) (16.0 * samplesPerBeat() / blockSize) && firstNoteOn < 0; ++b)
    {
        const auto blockStart = driver.getSamplesProcessed();
        for (const auto m : driver.processBlock())
            if (m.getMessage().isNoteOn() && firstNoteOn < 0)
                firstNoteOn = blockStart + m.samplePosition - start;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    ASSERT_GE (firstNoteOn, 0) << "the armed generation plays";
    const auto barLine = (juce::int64) (2.0 * samplesPerBeat());
    EXPECT_GE (firstNoteOn, barLine - blockSize);
    EXPECT_LT (firstNoteOn, barLine + (juce::int64) (8.0 * samplesPerBeat()));
}
#endif

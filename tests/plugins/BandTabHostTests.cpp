// The master bundle in a host window, used as a producer uses its Band tab: the host plays four
// bars of chords from a track into it (auto-record), the producer opens the Band tab and clicks its Generate,
// and the arrangement's five tracks join the plug-in's generations.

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

/** The middle row of the flow arrow's shaft on the screen: the rows in which the whole stretch
    x = 418 .. 428 of the editor (the shaft of an arrow at the 450-pixel master panel's right edge)
    is the arrow's grey; -1 when no row is. */
int flowArrowRow (HostWindow& shown, const juce::Image& shot)
{
    const auto offset = shown.editor->getScreenPosition() - shown.window->getScreenPosition();
    const auto isArrowGrey = [] (juce::Colour c)
    { return std::abs (c.getRed() - 0x80) <= 6 && std::abs (c.getGreen() - 0x80) <= 6 && std::abs (c.getBlue() - 0x80) <= 6; };

    int sum = 0, rows = 0;
    for (int y = 0; y < shown.editor->getHeight(); ++y)
    {
        bool shaft = true;
        for (int x = 418; x <= 428 && shaft; ++x)
            shaft = isArrowGrey (shot.getPixelAt (offset.x + x, offset.y + y));
        if (shaft)
        {
            sum += y;
            ++rows;
        }
    }
    return rows > 0 ? sum / rows : -1;
}
} // namespace

TEST (BandTabInHost, ClickingGenerateOnTheBandTabAddsTheFiveTracks)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle(), rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    BlockDriver host (*plugin, rate, blockSize);

    HostWindow shown (*plugin);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.drawn);

    // A window tall enough to show the whole tab, as a producer drags it.
    ASSERT_TRUE (shown.resizeTo (900, 1000));

    // The host plays the Test menu's four-bar chord progression (a chord per bar) from bar 1
    // with its transport running, then stops.
    host.playHead().setTempo (120.0);
    host.playHead().setPpqPosition (0.0);
    host.playHead().setPlaying (true);
    host.play (testPhraseAsPlayed ("chords1.mid", rate), 4 * 88200);
    host.playHead().setPlaying (false);
    host.processBlock();
    drainWindowEvents (shown.window->getWindowHandle());

    // The Band tab's button, then its Generate (where a 900 x 1000 window lays them out).
    shown.click ({ 371, 339 });
    shown.click ({ 213, 696 });
    shown.save ("Host-BandTab-generating");

    const juce::StringArray expected { "Band: Original", "Band: Melody", "Band: Bass", "Band: Motif", "Band: Drums" };
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedTransformationTypes (*plugin) == expected; }))
        << savedTransformationTypes (*plugin).joinIntoString (", ");
    drainWindowEvents (shown.window->getWindowHandle());
    EXPECT_TRUE (shown.saveSettled ("Host-BandTab-five-tracks"));

    // The flow arrow points from the Band tab's Generate, not from where the Easy tab had its own.
    const auto arrowRow = flowArrowRow (shown, shown.settledShot());
    EXPECT_NEAR (arrowRow, 696, 12) << "the Band tab's Generate is clicked at y 696";

    // The rows are drawn: the first row's orange selection tint lies under its Sel column.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shown.pixelAt ({ 466, 205 }).getARGB() != 0xff232323u; }));
}
#endif

// A window left alone with nothing playing paints nothing: every paint of any part of it reaches a
// transparent counter laid over the whole window.

#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

using namespace orvantis::test;

namespace
{
/** Counts the paints of whatever lies under it. */
struct PaintCounter : juce::Component
{
    PaintCounter()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

/** Runs the message loop until `ticks` timer ticks in a row pass without a paint: what the
    opening posts (the fit to the screen, the first status line, a repaint it asks for late on a
    slow machine) is done by then. False if the window never comes to rest. */
bool runUntilQuietForTicks (const PaintCounter& counter, int ticks)
{
    constexpr int attempts = 200; // a safety net: a window that repaints on its own never rests
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const auto before = counter.paints;
        if (! runMessageLoopForTimerTicks (100, ticks))
            return false;
        if (counter.paints == before)
            return true;
    }
    return false;
}

/** The host's audio thread with its transport stopped: a block on every tick. */
struct StoppedHost : juce::Timer
{
    explicit StoppedHost (OrvantisAudioProcessor& processor) : driver (processor) { startTimer (10); }
    ~StoppedHost() override { stopTimer(); }
    void timerCallback() override { driver.processBlock(); }

    BlockDriver driver;
};
} // namespace

TEST (IdleWindow, AWindowOnTheScreenWithNothingPlayingPaintsNothingOverManyTimerTicks)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
#if JUCE_LINUX
    // Xvfb runs no window manager: the window's hints for one are refused, harmlessly.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif

    OrvantisAudioProcessor processor;
    StoppedHost host (processor);
    host.driver.processBlock();
    {
        OrvantisAudioProcessorEditor editor (processor);
        PaintCounter counter;
        editor.addAndMakeVisible (counter);
        counter.setBounds (editor.getLocalBounds());
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);

        ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.paints > 0; })) << "the window's first paint";
        ASSERT_TRUE (runUntilQuietForTicks (counter, 3)) << "the window never came to rest after opening";

        counter.paints = 0;
        ASSERT_TRUE (runMessageLoopForTimerTicks (100, 20));
        EXPECT_EQ (counter.paints, 0) << "the window repainted while left alone";

        // The counter sees a repaint of any part of the window.
        editor.getLeftPanel().getPianoRoll().repaint();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.paints > 0; }));

        editor.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

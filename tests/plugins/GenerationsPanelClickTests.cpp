#include "EditorClicks.h"
#include "PluginHost.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <X11/Xlib.h>

#endif

using namespace orvantis::test;

#if JUCE_LINUX
namespace
{
/** A host's message thread runs between the blocks it renders: one short turn of it. */
void turnOfTheMessageThread()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** Renders blocks until one carries a note-on (or the EventDeadline passes). */
bool playsAtLast (juce::AudioPluginInstance& plugin)
{
    const EventDeadline deadline;
    while (! deadline.hasPassed())
    {
        for (const auto m : playBlock (plugin))
            if (m.getMessage().isNoteOn())
                return true;
        turnOfTheMessageThread();
    }
    return false;
}

/** Renders blocks until 100 blocks in a row carry no note-on (or the EventDeadline passes). */
bool fallsSilentAtLast (juce::AudioPluginInstance& plugin)
{
    const EventDeadline deadline;
    int quietBlocks = 0;
    while (! deadline.hasPassed() && quietBlocks < 100)
    {
        bool noteOn = false;
        for (const auto m : playBlock (plugin))
            noteOn = noteOn || m.getMessage().isNoteOn();
        quietBlocks = noteOn ? 0 : quietBlocks + 1;
        turnOfTheMessageThread();
    }
    return quietBlocks >= 100;
}

/** The master bundle restored with one generation of one note; null when it did not load or the
    generation was not kept. */
std::unique_ptr<juce::AudioPluginInstance> masterWithOneGeneration()
{
    auto plugin = loadBundle (masterBundle());
    if (plugin == nullptr)
        return nullptr;
    juce::MidiBuffer clip;
    clip.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    clip.addEvent (juce::MidiMessage::noteOff (1, 60), 22050);
    restoreWithGenerations (*plugin, { clip }, 2.0);
    return savedGenerationCount (*plugin) == 1 ? std::move (plugin) : nullptr;
}

/** A point of the right panel in the 900-pixel window: the panel starts right of the separator
    (x 454) and lays its buttons out in two rows at this width. */
juce::Point<int> rightPanelAt (int x, int y)
{
    return { 454 + x, y };
}

const auto deleteAllButton = rightPanelAt (78, 132);

/** Whether the editor opened, drew itself and took the size of 900 x 600. */
bool shownAt900By600 (HostWindow& shown)
{
    return shown.editor != nullptr && shown.drawn && shown.resizeTo (900, 600);
}

/** Runs the message loop until the first row's new-row flash has faded: the row's top right
    corner, clear of its texts, shows the even rows' ground again. */
bool firstRowSettled (HostWindow& shown)
{
    return runMessageLoopUntil ([&] { return shown.pixelAt ({ 885, 185 }).getARGB() == 0xff262626u; });
}

/** Runs the message loop until the switch at `centre` shows its orange on-track. */
bool switchShownOn (HostWindow& shown, juce::Point<int> centre)
{
    return runMessageLoopUntil ([&] { return shown.showsSwitchOn (centre); });
}

int noteOnsWithin (juce::AudioPluginInstance& plugin, int blocks)
{
    int count = 0;
    for (int i = 0; i < blocks; ++i)
    {
        for (const auto m : playBlock (plugin))
            count += m.getMessage().isNoteOn() ? 1 : 0;
        turnOfTheMessageThread();
    }
    return count;
}
} // namespace

TEST (GenerationsPanelInHost, RestoredGenerationsArePlayedDeletedAndBroughtBackThroughTheWindow)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    // The project as a producer saved it: the Pro tab's Acid and Extract Bass made a generation
    // each from a chord progression dropped on the roll.
    const auto project = projectMadeInTheProTab ("chords1.mid", { "Acid", "Extract Bass" });
    ASSERT_GT (project.getSize(), 0u) << "the Pro tab's results did not arrive";

    auto plugin = loadBundle (masterBundle());
    ASSERT_NE (plugin, nullptr);
    plugin->setStateInformation (project.getData(), (int) project.getSize());
    ASSERT_EQ (savedGenerationCount (*plugin), 2);

    HostWindow shown (*plugin);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.drawn);

    const auto selectAll = rightPanelAt (290, 96), playSelected = rightPanelAt (55, 96);

    EXPECT_EQ (noteOnsWithin (*plugin, 20), 0);
    shown.click (selectAll);
    shown.click (playSelected);
    EXPECT_TRUE (playsAtLast (*plugin)) << "the ticked generations play through the host output";

    shown.click (playSelected); // now Stop Selected
    EXPECT_TRUE (fallsSilentAtLast (*plugin));

    shown.click (deleteAllButton);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == 0; }));
    shown.click (deleteAllButton); // "Undo?"
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == 2; }));
    EXPECT_TRUE (firstRowSettled (shown)) << "the restored rows' flash ends";
    EXPECT_TRUE (shown.saveSettled ("Host-RightPanel-after-undo"));
}

TEST (GenerationsPanelInHost, AClickThatArrivesWhileTheHostResizesTheWindowActs)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = masterWithOneGeneration();
    ASSERT_NE (plugin, nullptr);
    HostWindow shown (*plugin);
    ASSERT_TRUE (shownAt900By600 (shown));

    // Delete All keeps its place when only the height changes. The plug-in lays the window out
    // again while the click waits on its connection, and asks the X server about its window.
    shown.clickWhileResizing (deleteAllButton, 900, 640);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == 0; })) << "the click deleted the generation";
}

TEST (GenerationsPanelInHost, AClickTheResizeLeftInThePluginsQueueActsUnprompted)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = masterWithOneGeneration();
    ASSERT_NE (plugin, nullptr);
    HostWindow shown (*plugin);
    ASSERT_TRUE (shownAt900By600 (shown));

    // The plug-in's resize may read the click into its own queue and leave its socket empty; no
    // later event reaches the plug-in to prompt it, so it must find the click there itself.
    // Whether the resize reads it first is up to the X server's timing, so Delete All and its
    // Undo are clicked in turn a few times.
    struct Round
    {
        int height;
        int generationsAfter;
    };
    for (const auto round : { Round { 640, 0 }, Round { 600, 1 }, Round { 640, 0 }, Round { 600, 1 } })
    {
        shown.clickWhileResizing (deleteAllButton, 900, round.height, BundleConnections::leftAlone);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) == round.generationsAfter; }))
            << "the click acted, resizing to height " << round.height;
    }
}

TEST (GenerationsPanelInHost, AGenerationRoutedToAReceiverInTheSameHostPlaysThere)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto receiver = loadBundle (receiverFxBundle());
    ASSERT_NE (receiver, nullptr);
    playBlock (*receiver);

    auto master = loadBundle (masterBundle());
    ASSERT_NE (master, nullptr);

    HostWindow shown (*master);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.drawn);

    // A bass line dropped on the roll and the Pro tab's Acid make the generation, in the
    // default window again.
    ASSERT_TRUE (shown.dropPhrase ("bass1.mid"));
    ASSERT_TRUE (shown.generateInProTab ({ "Acid" }));
    ASSERT_TRUE (shown.resizeTo (900, 600));
    const juce::Point<int> panel (454, 0);

    EXPECT_TRUE (firstRowSettled (shown));
    shown.click (panel + juce::Point<int> (26, 24)); // the receiver routing switch
    EXPECT_TRUE (switchShownOn (shown, panel + juce::Point<int> (26, 24)));
    EXPECT_TRUE (shown.saveSettled ("Host-RightPanel-receiver-routing-on"));
    shown.click ({ 548, 203 }); // the row's chip of the receiver in slot 1

    EXPECT_TRUE (runMessageLoopUntil ([&] { return firstGenerationRouted (*master); })) << "routed by the click";
    EXPECT_TRUE (shown.saveSettled ("Host-RightPanel-routed-to-receiver"));

    shown.click ({ 602, 203 }); // the row's Play: armed, and started at once while the host is stopped
    int receiverNoteOns = 0, masterNoteOns = 0;
    const EventDeadline deadline;
    while (receiverNoteOns == 0 && ! deadline.hasPassed())
    {
        for (const auto m : playBlock (*master))
            masterNoteOns += m.getMessage().isNoteOn() ? 1 : 0;
        for (const auto m : playBlock (*receiver))
            receiverNoteOns += m.getMessage().isNoteOn() ? 1 : 0;
        turnOfTheMessageThread();
    }

    EXPECT_GT (receiverNoteOns, 0) << "the receiver plays the routed generation";
    EXPECT_EQ (masterNoteOns, 0) << "nothing of it on the master's own output";
}
#endif

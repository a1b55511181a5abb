// The ChordFit tab in the built master bundle's window, used as a producer would: the host
// records a phrase of chords and melody, the tab takes the recording as both inputs, Generate
// adds its rows, and the armed result plays when the host starts.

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

// Points of the 900 x 600 editor: the ChordFit tab's button, and in the tab its two "Use
// Recording" buttons and Generate; the master panel's auto-record switch.
const juce::Point<int> chordFitTabButton { 292, 339 };
const juce::Point<int> chordsFromRecording { 96, 441 };
const juce::Point<int> melodyFromRecording { 289, 441 };
const juce::Point<int> generateButton { 272, 532 };
const juce::Point<int> autoRecordSwitch { 48, 98 };

/** The Test menu's four bars of triads under its four-bar melody, as a host plays two tracks
    into the plug-in. */
juce::MidiBuffer chordsAndMelody()
{
    auto both = testPhraseAsPlayed ("chords2.mid", rate);
    both.addEvents (testPhraseAsPlayed ("melody3.mid", rate), 0, -1, 0);
    return both;
}

/** The host's transport runs four bars with the phrase on the plug-in's MIDI input (auto-record
    records them), then stops. */
void recordThroughTheHost (BlockDriver& host)
{
    host.playHead().setTempo (tempo);
    host.playHead().setPpqPosition (0.0);
    host.playHead().setPlaying (true);
    host.play (chordsAndMelody(), (juce::int64) (8.0 * rate), [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (1); });
    host.playHead().setPlaying (false);
    host.processBlock();
}
} // namespace

TEST (ChordFitInHost, TheRecordingAsChordsAndMelodyBecomesRowsThatPlay)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    auto plugin = loadBundle (masterBundle(), rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    BlockDriver host (*plugin, rate, blockSize);

    HostWindow shown (*plugin);
    ASSERT_NE (shown.editor, nullptr);
    ASSERT_TRUE (shown.drawn);

    recordThroughTheHost (host);
    // The window's tickers hand the finished take to the piano roll.
    ASSERT_TRUE (runMessageLoopForTimerTicks (100, 3));
    ASSERT_EQ (savedGenerationCount (*plugin), 0);

    shown.click (autoRecordSwitch); // off: the next start plays rather than records
    shown.click (chordFitTabButton);
    shown.click (chordsFromRecording);
    shown.click (melodyFromRecording);
    EXPECT_TRUE (shown.saveSettled ("Host-ChordFitTab-recording-as-both-inputs"));
    shown.click (generateButton);

    EXPECT_TRUE (runMessageLoopUntil ([&] { return savedGenerationCount (*plugin) >= 1; })) << "Generate added its rows";
    EXPECT_EQ (savedGenerationCount (*plugin), 1) << "one variation by default";
    EXPECT_TRUE (shown.saveSettled ("Host-ChordFitTab-after-generate"));

    // The first result is armed: the host's start plays it.
    host.playHead().setPpqPosition (0.0);
    host.playHead().setPlaying (true);
    const EventDeadline deadline;
    int noteOns = 0;
    while (noteOns == 0 && ! deadline.hasPassed())
    {
        for (const auto m : host.processBlock())
            noteOns += m.getMessage().isNoteOn() ? 1 : 0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    EXPECT_GT (noteOns, 0) << "the armed result sounds";
}
#endif

#include "core/engines/GenerationTiming.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/EditorMainLoop.h"
#include "ui/UiTestSupport.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
double samplesPerBeat()
{
    return EditorMainLoop::samplesPerBeat();
}

constexpr int blockSize = EditorMainLoop::blockSize;
constexpr double tempo = EditorMainLoop::tempo;
constexpr double sampleRate = EditorMainLoop::sampleRate;

/** Two bars a producer might play in: a chord on every half bar and a melody over it. */
std::vector<FixtureNote> playedPhrase()
{
    auto notes = playedChords();
    const auto melody = playedMelody();
    notes.insert (notes.end(), melody.begin(), melody.end());
    return notes;
}

/** The main loop through the Pro tab, its alerts collected. */
struct MainLoop : EditorMainLoop
{
    MainLoop()
    {
        pro().getGenerateController().setAlertPresenter ([this] (const juce::String& title, const juce::String& message)
                                                         { collectAlert (title, message); });
    }

    AlgorithmPanel& pro() { return *master().getAlgorithmPanel(); }

    /** The master panel's auto-record switch on, the host plays two bars with the phrase on its
        MIDI input, then stops. */
    void recordPhraseFromHostMidi() { recordFromHostMidi (playedPhrase()); }

    /** Picks one card on the Pro tab and presses Generate; waits for the click to complete. */
    void generateWith (const juce::String& cardId)
    {
        auto* card = pro().getCard (cardId);
        ASSERT_NE (card, nullptr);
        clickAt (*card, { 10, 50 });
        ASSERT_EQ (pro().getSelectedAlgorithmIds(), juce::StringArray { cardId });

        auto& generate = *pro().getGenerateButton();
        ASSERT_FALSE (generate.getBounds().isEmpty());
        clickAt (generate, generate.getLocalBounds().getCentre());
        ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
        ASSERT_FALSE (pro().getGenerateButton()->isEnabled());
        ASSERT_TRUE (runMessageLoopUntil ([this] { return pro().getGenerateButton()->isEnabled(); }));
    }

    /** The host plays from the middle of a bar; the output's note-ons at sample times from that start. */
    std::vector<TimedMidiEvent> playFromMidBar (double startPpq, int numBlocks) { return playFrom (startPpq, numBlocks); }
};

class AlgorithmPanelEndToEnd : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (AlgorithmPanelEndToEnd, ARecordedPhraseBecomesGenerationsThatPlayFromTheNextBar)
{
    const juce::String cardId (GetParam());
    MainLoop loop;

    loop.recordPhraseFromHostMidi();
    ASSERT_EQ (loop.processor.getRecordState(), RecordState::Stopped);
    ASSERT_GT (loop.processor.copyMasterTake().getNumEvents(), 40);

    ASSERT_TRUE (loop.takeShownInMasterInput());
    ASSERT_GT (loop.masterInput().getLoopRegionMidiData().getNumEvents(), 40);

    loop.generateWith (cardId);
    ASSERT_TRUE (loop.alerts.isEmpty()) << loop.alerts.joinIntoString ("; ");

    // One result per Vary set (the count is 1), in the list and in the table.
    auto& manager = loop.processor.getGenerationManager();
    ASSERT_GE (manager.getNumGenerations(), 1);
    EXPECT_EQ (manager.getGenerations()[0].algorithmName, cardId);
    EXPECT_EQ (loop.editor->getRightPanel().generationsTable.getNumRows(), manager.getNumGenerations());

    // The first result is armed; with DAW-Sync on, the host starts two beats into bar 2 and the
    // result sounds from bar 3.
    EXPECT_EQ (loop.processor.getArmedGenerationId(), manager.getGenerations()[0].id);
    loop.switchDawSyncOn();
    const auto startPpq = 6.0;
    const auto barLine = (juce::int64) ((8.0 - startPpq) * samplesPerBeat());
    const auto noteOns = loop.playFromMidBar (startPpq, (int) (4.0 * 8.0 * samplesPerBeat() / blockSize));

    // Exactly where the loop, entered at the line's place in it, strikes its first note.
    const auto& first = manager.getGenerations().getReference (0);
    ASSERT_DOUBLE_EQ (first.getEffectiveTempo(), tempo);
    ASSERT_DOUBLE_EQ (first.getEffectiveSampleRate(), sampleRate);
    const auto toFirstNote =
        samplesFromBarLineToFirstNoteOn (first.midi, GenerationTiming::armLoopLengthSeconds (first), tempo, sampleRate, 8.0);
    ASSERT_GE (toFirstNote, 0);
    ASSERT_FALSE (noteOns.empty());
    EXPECT_EQ (noteOns.front().time, barLine + toFirstNote);
}

INSTANTIATE_TEST_SUITE_P (EveryCard, AlgorithmPanelEndToEnd,
                          ::testing::Values ("chordmelodyshuffle", "melodyvariationmarkov", "melodyvariationy", "acidbass", "chord2melody",
                                             "chordgen", "bassfromchord", "motifextractor", "shrinkexpand"));

#include "core/engines/GenerationTiming.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

double samplesPerBeat()
{
    return sampleRate * 60.0 / tempo;
}

/** Two bars a producer might play in: a chord on every half bar and a melody over it. */
std::vector<FixtureNote> playedPhrase()
{
    std::vector<FixtureNote> notes;
    const int chords[4][3] { { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } };
    for (int c = 0; c < 4; ++c)
        for (auto pitch : chords[c])
            notes.push_back ({ pitch, c * 2.0, 1.9, 90 });

    const int melody[] { 72, 74, 76, 72, 69, 71, 72, 74, 77, 76, 74, 72, 71, 72, 74, 79 };
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ melody[i], i * 0.5, 0.45, 100 });
    return notes;
}

/** The user's whole main loop on one real processor and its real editor: the host's transport and
    MIDI drive processBlock block by block, the window's own components are used on the message
    thread in between. */
struct MainLoop
{
    MainLoop()
    {
        driver.playHead().setTempo (tempo);
        editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
        pro().getGenerateController().setAlertPresenter ([this] (const juce::String& title, const juce::String& message)
                                                         { alerts.add (title + ": " + message); });
    }

    ~MainLoop() { editor.reset(); }

    AlgorithmPanel& pro() { return *editor->getLeftPanel().getAlgorithmPanel(); }
    PianoRoll& masterInput() { return editor->getLeftPanel().getPianoRoll(); }

    /** The master panel's auto-record switch on, the host plays two bars with the phrase on its
        MIDI input, then stops. */
    void recordPhraseFromHostMidi()
    {
        auto& autoRecord = editor->getLeftPanel().getAutoRecordToggle();
        if (! autoRecord.isOn)
            clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
        ASSERT_TRUE (processor.isAutoRecordOnPlay());
        driver.playHead().setPpqPosition (0.0);
        driver.playHead().setPlaying (true);

        const auto phrase = makeBuffer (playedPhrase(), tempo, sampleRate);
        const auto phraseSamples = (juce::int64) (8.0 * samplesPerBeat());
        while (driver.getSamplesProcessed() < phraseSamples)
        {
            const auto start = driver.getSamplesProcessed();
            juce::MidiBuffer input;
            for (const auto metadata : phrase)
                if (metadata.samplePosition >= start && metadata.samplePosition < start + blockSize)
                    input.addEvent (metadata.getMessage(), (int) (metadata.samplePosition - start));
            driver.processBlock (input);
        }

        driver.playHead().setPlaying (false);
        driver.processBlock();
        runMessageLoopUntil ([this] { return processor.getRecordState() == RecordState::Stopped; });
    }

    /** The master panel shows the finished take in its piano roll. */
    bool takeShownInMasterInput()
    {
        return runMessageLoopUntil ([this] { return masterInput().getModel().getNotes().size() > 0; });
    }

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

    GenerationsTable& table() { return editor->getRightPanel().generationsTable; }

    /** The right panel's DAW-Sync switch on: a row's Play arms its generation for the next bar line. */
    void switchDawSyncOn()
    {
        auto& dawSync = editor->getRightPanel().getDawSyncToggle();
        if (! dawSync.getOn())
            clickAt (dawSync, dawSync.getLocalBounds().getCentre());
        ASSERT_TRUE (processor.isSyncToDawEnabled());
    }

    /** The Play button of the table's first row. */
    void playFirstRow()
    {
        table().flushPendingRebuild();
        auto* row = table().getRow (0);
        ASSERT_NE (row, nullptr);
        ASSERT_FALSE (row->getPlayArea().isEmpty());
        clickAt (*row, row->getPlayArea().getCentre());
    }

    /** The host plays from the middle of a bar; the output's note-ons at absolute sample times. */
    std::vector<TimedMidiEvent> playFromMidBar (double startPpq, int numBlocks)
    {
        driver.playHead().setPpqPosition (startPpq);
        driver.playHead().setPlaying (true);
        const auto startSample = driver.getSamplesProcessed();
        auto events = filterEvents (driver.run (numBlocks), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
        for (auto& event : events)
            event.time -= startSample;
        return events;
    }

    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, sampleRate, blockSize };
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
    juce::StringArray alerts;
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

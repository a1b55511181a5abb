// The user's main loop through the ChordFit tab on one real processor and its real editor: the
// host records a phrase of chords and melody, the tab takes the recording as both inputs, and
// Generate fills the generations table; the first result sounds from the next bar.

#include "ChordFitTestSupport.h"
#include "core/engines/GenerationTiming.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/GenerationTabs.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/shell/PluginEditor.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// The phrase, the block driver and the expected sample positions are all computed from these three
// values, so they have to stay shared for the exact comparison at the end to hold.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

// 44100 x 60 / 120 gives 22050 samples per beat.
double samplesPerBeat()
{
    return sampleRate * 60.0 / tempo;
}

/** Two bars: a chord on every half bar under a melody of eighth notes. */
std::vector<FixtureNote> playedPhrase()
{
    // Chords start at beats 0, 2, 4 and 6 and the last melody note ends at beat 7.95, so
    // everything closes inside the 8 beats that are recorded.
    std::vector<FixtureNote> notes;
    const int chords[4][3] { { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } };
    for (int c = 0; c < 4; ++c)
        for (auto pitch : chords[c])
            notes.push_back ({ pitch, c * 2.0, 1.9, 90 });

    const int melody[] { 73, 74, 78, 72, 70, 71, 72, 75, 77, 76, 73, 72, 71, 72, 74, 80 };
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ melody[i], i * 0.5, 0.45, 100 });
    return notes;
}

// Owns the processor, the block driver that plays the host and the editor. The steps run in the
// order record, take inputs, generate, sync, play, as each needs the state the one before it left.
// The driver is built from the processor, so it must stay declared after it.
struct MainLoop
{
    MainLoop()
    {
        driver.playHead().setTempo (tempo);
        editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
        tab().setAlertPresenter ([this] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); });
    }

    // The presenter adds to alerts, a later member that would be destroyed before the editor, so
    // the editor is released explicitly.
    ~MainLoop() { editor.reset(); }

    ChordFitTab& tab() { return *editor->getLeftPanel().getChordFitTab(); }
    GenerationsTable& table() { return editor->getRightPanel().generationsTable; }

    /** Auto-record on, the host plays two bars with the phrase on its MIDI input, then stops. */
    void recordPhraseFromHostMidi()
    {
        // Clicked only while off, so that a toggle which is already on is left alone.
        auto& autoRecord = editor->getLeftPanel().getAutoRecordToggle();
        if (! autoRecord.isOn)
            clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
        driver.playHead().setPpqPosition (0.0);
        driver.playHead().setPlaying (true);

        const auto phrase = makeBuffer (playedPhrase(), tempo, sampleRate);
        // 8 beats x 22050 are 176400 samples. Counted from zero that takes 345 blocks of 512, the
        // last one running past the end of the phrase.
        const auto phraseSamples = (juce::int64) (8.0 * samplesPerBeat());
        while (driver.getSamplesProcessed() < phraseSamples)
        {
            // Phrase positions are compared directly with the driver's running count, so this
            // works only on a driver that has not processed anything yet.
            const auto start = driver.getSamplesProcessed();
            juce::MidiBuffer input;
            // The half-open range puts each event in exactly one block, at an offset from that
            // block's start: an event at sample 44100 belongs to the block starting at 44032 and
            // is added at 68.
            for (const auto metadata : phrase)
                if (metadata.samplePosition >= start && metadata.samplePosition < start + blockSize)
                    input.addEvent (metadata.getMessage(), (int) (metadata.samplePosition - start));
            driver.processBlock (input);
        }

        // One more block is processed after the transport stops, because the processor is shown
        // the change through the play head while it processes.
        driver.playHead().setPlaying (false);
        driver.processBlock();
        // Two waits on the message loop: first for the recorder to reach Stopped, then for the
        // notes to reach the piano roll.
        runMessageLoopUntil ([this] { return processor.getRecordState() == RecordState::Stopped; });
        runMessageLoopUntil ([this] { return editor->getLeftPanel().getPianoRoll().getModel().getNotes().size() > 0; });
    }

    /** The ChordFit tab shown, the recording taken as chords and as melody. */
    void takeRecordingAsBothInputs()
    {
        editor->getLeftPanel().getTabs().setCurrentTabIndex (GenerationTabs::chordFitTabIndex);
        // The page's content component is two parents above the ChordFit tab, hence the comparison
        // with the grandparent.
        ASSERT_EQ (editor->getLeftPanel().getTabs().getCurrentContentComponent(), tab().getParentComponent()->getParentComponent());
        ASSERT_TRUE (tab().isVisible());
        clickAt (tab().getChordRecordButton(), tab().getChordRecordButton().getLocalBounds().getCentre());
        clickAt (tab().getMelodyRecordButton(), tab().getMelodyRecordButton().getLocalBounds().getCentre());
        ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
        ASSERT_EQ (tab().getChordDropZone().fileName, "Recording");
        ASSERT_EQ (tab().getMelodyDropZone().fileName, "Recording");
    }

    // A failed ASSERT leaves only this helper and not the calling test, which still carries on
    // with its next step.
    void generate()
    {
        auto& generate = tab().getPrimaryGenerateButton();
        ASSERT_TRUE (generate.isEnabled());
        ASSERT_FALSE (generate.getBounds().isEmpty());
        clickAt (generate, generate.getLocalBounds().getCentre());
        ASSERT_TRUE (runMessageLoopUntil ([this] { return ! tab().isBusy(); }));
        ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
    }

    void switchDawSyncOn()
    {
        auto& dawSync = editor->getRightPanel().getDawSyncToggle();
        if (! dawSync.getOn())
            clickAt (dawSync, dawSync.getLocalBounds().getCentre());
        ASSERT_TRUE (processor.isSyncToDawEnabled());
    }

    // Returns the note-ons with times counted from the first block of this run, so the samples
    // spent on recording drop out and the caller can compare with offsets from startPpq.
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

class ChordFitEndToEnd : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (ChordFitEndToEnd, TheRecordingFittedToItsOwnChordsPlaysFromTheNextBar)
{
    const juce::String cardId (GetParam());
    MainLoop loop;
    loop.recordPhraseFromHostMidi();
    ASSERT_EQ (loop.processor.getRecordState(), RecordState::Stopped);
    loop.takeRecordingAsBothInputs();
    ASSERT_GE (loop.tab().getChordData().chords.size(), 2u);

    if (cardId != "none")
    {
        // Card 0 stands for the direct result and is switched off, so that the run through the
        // named card is the only thing generated. The search starts at 1 for the same reason.
        loop.tab().getAlgorithmCard (0).setSelected (false);
        for (int i = 1; i < loop.tab().getNumAlgorithmCards(); ++i)
            if (loop.tab().getAlgorithmCard (i).id == cardId)
                loop.tab().getAlgorithmCard (i).setSelected (true);
    }
    loop.generate();

    auto& manager = loop.processor.getGenerationManager();
    ASSERT_GE (manager.getNumGenerations(), 1);
    const auto& first = manager.getGenerations().getReference (0);
    EXPECT_EQ (first.transformationType, cardId == "none" ? juce::String ("chordfit") : "chordfit+" + cardId);
    // The pending rebuild is carried out at once so that the row count reflects the generations
    // just added.
    loop.table().flushPendingRebuild();
    EXPECT_EQ (loop.table().getNumRows(), manager.getNumGenerations());
    EXPECT_GT (countNoteOns (first.midi), 0);

    // Every mapped note is a tone of a chord of the recording.
    if (cardId == "none")
    {
        // Notes are compared modulo 12, so a mapped note may lie in another octave than the chord
        // tone. Only the direct result is checked, since a card transforms the mapped melody
        // further.
        juce::Array<int> chordClasses;
        for (const auto& chord : loop.tab().getChordData().chords)
            for (auto note : chord.notes)
                chordClasses.addIfNotAlreadyThere (note % 12);
        for (const auto m : first.midi)
        {
            if (m.getMessage().isNoteOn())
            {
                EXPECT_TRUE (chordClasses.contains (m.getMessage().getNoteNumber() % 12)) << m.getMessage().getNoteNumber();
            }
        }
    }

    // The first result is armed; with DAW-Sync on, the host starts two beats into bar 2 and the
    // result sounds from bar 3.
    EXPECT_EQ (loop.processor.getArmedGenerationId(), first.id);
    loop.switchDawSyncOn();
    const auto startPpq = 6.0;
    // From beat 6 to the line at beat 8 are 2 beats, or 44100 samples.
    const auto barLine = (juce::int64) ((8.0 - startPpq) * samplesPerBeat());
    // 32 beats x 22050 / 512 gives 1378 blocks, long enough for the loop's first note to come
    // round after the bar line.
    const auto noteOns = loop.playFromMidBar (startPpq, (int) (4.0 * 8.0 * samplesPerBeat() / blockSize));
    // Exactly where the loop, entered at the line's place in it, strikes its first note.
    ASSERT_DOUBLE_EQ (first.getEffectiveTempo(), tempo);
    // The prediction below uses the shared tempo and sample rate, so it holds only if the
    // generation carries the same two values.
    ASSERT_DOUBLE_EQ (first.getEffectiveSampleRate(), sampleRate);
    // The loop is entered at the place beat 8 has within it, not necessarily at its start, so the
    // wait for the first note depends on the loop's length.
    const auto toFirstNote =
        samplesFromBarLineToFirstNoteOn (first.midi, GenerationTiming::armLoopLengthSeconds (first), tempo, sampleRate, 8.0);
    ASSERT_GE (toFirstNote, 0);
    ASSERT_FALSE (noteOns.empty());
    EXPECT_EQ (noteOns.front().time, barLine + toFirstNote);
}

// "none" keeps the direct card selected; the other two values are card ids and take the path
// through a processing run.
INSTANTIATE_TEST_SUITE_P (DirectAndThroughACard, ChordFitEndToEnd, ::testing::Values ("none", "chordmelodyshuffle", "melodyvariationy"));

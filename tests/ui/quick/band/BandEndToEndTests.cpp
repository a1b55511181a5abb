/*
 * Drives the plug-in as a host and a user would: a phrase played through the audio callback
 * becomes notes in the piano roll, is arranged from the Band tab and is then played back in sync
 * with the host. The block driver supplies both the transport and the sample clock, while the
 * message loop has to run before recording and generation results reach the editor. The stages
 * build on each other, so the waits between them are fatal assertions.
 */
#include "BandTestSupport.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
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
    // At 120 BPM this is 44100 * 60 / 120 = 22050 samples, so the 16 beats of the phrase last
    // 352800.
    return sampleRate * 60.0 / tempo;
}
} // namespace

TEST (BandEndToEnd, ARecordedPhraseBecomesABandWhoseFirstTrackPlaysFromTheNextBar)
{
    clearBandChoices();
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor, sampleRate, blockSize);
    driver.playHead().setTempo (tempo);
    auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    auto& master = editor->getLeftPanel();
    auto& band = *master.getArrangerPanel();
    juce::StringArray alerts;
    band.setAlertPresenter ([&] (const juce::String& title, const juce::String&) { alerts.add (title); });

    // The host plays four bars of chords into the plug-in with auto-record on, then stops.
    auto& autoRecord = master.getAutoRecordToggle();
    // A click flips the toggle, so one that is already on must be left alone.
    if (! autoRecord.isOn)
        clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
    driver.playHead().setPpqPosition (0.0);
    driver.playHead().setPlaying (true);
    const auto phrase = makeBuffer (chordPhrase(), tempo, sampleRate);
    while (driver.getSamplesProcessed() < (juce::int64) (16.0 * samplesPerBeat()))
    {
        const auto start = driver.getSamplesProcessed();
        juce::MidiBuffer input;
        // The half-open range gives an event on a block boundary to one block only. An event at
        // sample 22050 falls in the block from 22016 and is sent at offset 34.
        for (const auto metadata : phrase)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + blockSize)
                input.addEvent (metadata.getMessage(), (int) (metadata.samplePosition - start));
        driver.processBlock (input);
    }
    driver.playHead().setPlaying (false);
    // One more block lets the processor see the stopped transport; without it the wait for the
    // Stopped state has nothing to react to.
    driver.processBlock();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor.getRecordState() == RecordState::Stopped; }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return master.getPianoRoll().getModel().getNotes().size() == 12; }));

    // The Band tab's Generate.
    master.getTabs().setCurrentTabIndex (LeftPanel::bandTabIndex);
    auto& generate = band.getPrimaryButton();
    ASSERT_TRUE (isVisibleInWindow (generate));
    clickAt (generate, generate.getLocalBounds().getCentre());
    ASSERT_TRUE (alerts.isEmpty()) << alerts.joinIntoString (", ");
    EXPECT_EQ (generate.getText(), "Generating...");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return generate.isEnabled(); }));

    // Five rows, all ticked for Play Selected; the first is armed.
    auto& table = editor->getRightPanel().generationsTable;
    table.flushPendingRebuild();
    const auto& list = processor.getGenerationManager().getGenerations();
    ASSERT_EQ (list.size(), 5);
    EXPECT_EQ (table.getNumRows(), 5);
    for (const auto& track : list)
        EXPECT_TRUE (track.isSelectedForPlay);
    EXPECT_EQ (processor.getArmedGenerationId(), list[0].id);

    // With DAW-Sync on, the host starts two beats into bar 2 and the first track sounds from bar 3.
    auto& dawSync = editor->getRightPanel().getDawSyncToggle();
    if (! dawSync.getOn())
        clickAt (dawSync, dawSync.getLocalBounds().getCentre());
    ASSERT_TRUE (processor.isSyncToDawEnabled());
    const auto startPpq = 6.0;
    // Beat 8 starts bar 3, which is (8 - 6) * 22050 = 44100 samples after the start.
    const auto barLine = (juce::int64) ((8.0 - startPpq) * samplesPerBeat());
    driver.playHead().setPpqPosition (startPpq);
    driver.playHead().setPlaying (true);
    const auto startSample = driver.getSamplesProcessed();
    auto noteOns = filterEvents (driver.run ((int) (4.0 * 8.0 * samplesPerBeat() / blockSize)),
                                 [] (const juce::MidiMessage& m) { return m.isNoteOn(); });

    ASSERT_FALSE (noteOns.empty());
    // The lower bound allows a note up to one block early, and the upper one leaves eight beats,
    // since the track need not begin with a note.
    EXPECT_GE (noteOns.front().time - startSample, barLine - blockSize);
    EXPECT_LT (noteOns.front().time - startSample, barLine + (juce::int64) (8.0 * samplesPerBeat()));
    // The alert presenter refers to a local array declared after the editor, so the editor has to
    // go first.
    editor.reset();
}

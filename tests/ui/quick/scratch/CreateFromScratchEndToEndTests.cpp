// From the create button to a result heard on the next bar, through the editor's own components
// on one real processor that a block driver runs as a host would.

#include "core/engines/GenerationTiming.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Clicks through a real editor to generate music from nothing and follows the result into the
// generation manager, the table, the piano roll and the MIDI that leaves the processor. Each test
// builds one window holding the processor, a block driver and the editor. The overlay's slide
// advances on the message loop, while the host's time advances as the driver runs blocks, so the
// tests let the slide settle first and start the transport afterwards. The constants fix the grid
// on which note times are compared to the sample.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

// At 44100 Hz and 120 bpm a beat is 44100 * 60 / 120 = 22050 samples, a whole number, so beat
// positions fall exactly on samples.
double samplesPerBeat()
{
    return sampleRate * 60.0 / tempo;
}

struct Window
{
    Window()
    {
        driver.playHead().setTempo (tempo);
        editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    }

    LeftPanel& panel() { return editor->getLeftPanel(); }
    // Dereferences without a check, so call it only after the create button has been clicked and
    // getCreateOverlay() is known not to be null.
    CreateFromScratchOverlay& overlay() { return *panel().getCreateOverlay(); }

    bool slideEnds()
    {
        // The slide is moved by a timer, so the message loop has to run for the height to reach
        // its goal.
        return runMessageLoopUntil ([this] { return overlay().isSettled(); });
    }

    void clickCreate()
    {
        auto& create = panel().getCreateButton();
        clickAt (create, create.getLocalBounds().getCentre());
    }

    // Members are built in this order and destroyed in reverse. The driver and the editor are both
    // constructed on the processor, so it has to come first and go last.
    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, sampleRate, blockSize };
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
};
} // namespace

TEST (CreateFromScratchEndToEnd, ChordsMadeFromNothingBecomeRowsAndTheFirstPlaysFromTheNextBar)
{
    Window window;
    window.clickCreate();
    ASSERT_NE (window.panel().getCreateOverlay(), nullptr);
    ASSERT_TRUE (window.overlay().isVisible());
    ASSERT_TRUE (window.slideEnds());
    EXPECT_EQ (window.overlay().currentHeight, window.overlay().preferredHeight);
    EXPECT_EQ (window.overlay().getHeight(), window.overlay().preferredHeight);
    EXPECT_FALSE (window.panel().getTabs().isVisible());

    // Chords, three of them, then Generate.
    auto& overlay = window.overlay();
    clickAt (overlay, overlay.getChordsTabBounds().getCentre());
    ASSERT_EQ (overlay.getActiveTab(), CreateFromScratchOverlay::chordsTab);
    auto& count = overlay.getChordControls().count;
    // Chips are indexed from 0 while the choice is the number shown, so chip 2 asks for three
    // progressions.
    clickAt (*count.chips[2], count.chips[2]->getLocalBounds().getCentre());
    ASSERT_EQ (overlay.getChordChoices().count, 3);
    auto& generate = overlay.getGenerateButton();
    ASSERT_FALSE (generate.getBounds().isEmpty());
    clickAt (generate, generate.getLocalBounds().getCentre());

    auto& manager = window.processor.getGenerationManager();
    ASSERT_GE (manager.getNumGenerations(), 2) << "distinct progressions of four bars";
    ASSERT_LE (manager.getNumGenerations(), 3);
    // A copy, so the expected notes and id stay fixed for the checks made after playback.
    const auto first = manager.getGenerations()[0];
    EXPECT_TRUE (first.filename.startsWith ("CMin House 4bars #1")) << first.filename;
    EXPECT_EQ (first.transformationType, "from-scratch");
    EXPECT_EQ (first.algorithmName, "chord-markov");
    // Four bars of four beats at 120 bpm are 16 beats of half a second, so the loop ends at 8
    // seconds.
    EXPECT_DOUBLE_EQ (first.loopEndTime, 8.0);
    auto& table = window.editor->getRightPanel().generationsTable;
    table.flushPendingRebuild();
    EXPECT_EQ (table.getNumRows(), manager.getNumGenerations());
    EXPECT_GT (window.panel().getPianoRoll().getModel().getNotes().size(), 0u) << "the first is the master input";
    EXPECT_TRUE (overlay.isVisible()) << "the overlay stays open for another click";

    // The first is armed; with DAW-Sync on, the host starts two beats into bar 2 and the chord
    // sounds from bar 3.
    EXPECT_EQ (window.processor.getArmedGenerationId(), first.id);
    auto& dawSync = window.editor->getRightPanel().getDawSyncToggle();
    // A click flips the toggle, so it is made only when sync is off; clicking regardless could
    // switch it off again.
    if (! dawSync.getOn())
        clickAt (dawSync, dawSync.getLocalBounds().getCentre());
    ASSERT_TRUE (window.processor.isSyncToDawEnabled());

    // Auto-record would take the host's start for a recording, which stops all playback.
    auto& autoRecord = window.panel().getAutoRecordToggle();
    if (autoRecord.isOn)
        clickAt (autoRecord, autoRecord.getLocalBounds().getCentre());
    ASSERT_FALSE (window.processor.isAutoRecordOnPlay());

    const auto startPpq = 6.0;
    window.driver.playHead().setPpqPosition (startPpq);
    window.driver.playHead().setPlaying (true);
    // The driver counts samples from its own beginning, so this offset is subtracted from event
    // times to measure them from the host's start.
    const auto startSample = window.driver.getSamplesProcessed();
    // 32 beats are 705600 samples, which gives 1378 whole blocks of 512. That covers the two beats
    // up to the bar line and well over one pass of the 16-beat loop.
    const auto events = filterEvents (window.driver.run ((int) (4.0 * 8.0 * samplesPerBeat() / blockSize)),
                                      [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    ASSERT_FALSE (events.empty());
    // Exactly where the loop, entered at the line's place in it (bar 3), strikes its first note.
    const auto barLine = (juce::int64) ((8.0 - startPpq) * samplesPerBeat());
    const auto toFirstNote =
        samplesFromBarLineToFirstNoteOn (first.midi, GenerationTiming::armLoopLengthSeconds (first), tempo, sampleRate, 8.0);
    // A negative distance would mean there is no first note to compare with, so the test stops
    // here.
    ASSERT_GE (toFirstNote, 0);
    EXPECT_EQ (events.front().time - startSample, barLine + toFirstNote);

    std::set<int> firstPitches;
    for (const auto metadata : first.midi)
        if (metadata.getMessage().isNoteOn())
            firstPitches.insert (metadata.getMessage().getNoteNumber());
    EXPECT_EQ (firstPitches.count (events.front().message.getNoteNumber()), 1u) << "a note of the first result";

    // Escape slides it shut and the tabs come back.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (window.slideEnds());
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.currentHeight, 0);
    EXPECT_TRUE (window.panel().getTabs().isVisible());
    EXPECT_FALSE (window.panel().getCreateButton().isActive);

    // Opening again keeps the choices and the tab.
    window.clickCreate();
    ASSERT_TRUE (window.slideEnds());
    EXPECT_EQ (overlay.getActiveTab(), CreateFromScratchOverlay::chordsTab);
    EXPECT_EQ (overlay.getChordChoices().count, 3);
}

TEST (CreateFromScratchEndToEnd, TheOverlayTakesTheMasterInputsTempoAndTheProcessorsRate)
{
    Window window;
    // Installed before the click, with no notes. The playhead stays at 120, so reading 96 below
    // shows that the overlay follows the master input and not the host.
    window.processor.installMasterTake ({}, 96.0);
    window.clickCreate();
    ASSERT_TRUE (window.slideEnds());
    EXPECT_DOUBLE_EQ (window.overlay().bpm, 96.0);
    EXPECT_DOUBLE_EQ (window.overlay().sampleRate, sampleRate);

    auto& generate = window.overlay().getGenerateButton();
    clickAt (generate, generate.getLocalBounds().getCentre());
    auto& manager = window.processor.getGenerationManager();
    ASSERT_EQ (manager.getNumGenerations(), 1) << "one melody";
    EXPECT_EQ (manager.getGenerations()[0].algorithmName, "melody-pattern");
    EXPECT_DOUBLE_EQ (manager.getGenerations()[0].generationTempo, 96.0);
    // Two bars of four beats at 96 bpm last 8 * 60 / 96 = 5 seconds; at the host's 120 they would
    // last 4.
    EXPECT_NEAR (manager.getGenerations()[0].loopEndTime, 2 * 4 * 60.0 / 96.0, 1.0e-9);
}

// The master input from each of its sources, driven against a real processor block by block:
// the take, its tempo and rate, the roll's length and loop, the saved length and loop, the MIDI
// history and the log.

#include "core/processor/PluginProcessor.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/BlockDriver.h"
#include "tests/helpers/LogReader.h"
#include "tests/helpers/MidiFixtures.h"
#include "tests/helpers/TestPhraseFiles.h"
#include "ui/master/LeftPanel.h"
#include "ui/master/TestMidiMenu.h"
#include "ui/views/MidiHistoryOverlay.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Both constants also fix the time scale of the idle calls below: a block is 441 / 44100 s = 10
// ms, so idle (50) is half a second and idle (200) is two seconds.
constexpr double rate = 44100.0;
constexpr int blockSize = 441; // 100 blocks a second

// One processor, the driver that feeds it blocks and the panel under test. Member order matters:
// the driver and the panel are built on the processor, so it is declared first and destroyed last.
// There is no running message loop to rely on, so tests deliver the processor's state changes and
// the panel's timer ticks by hand.
struct PanelRig
{
    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, rate, blockSize };
    std::unique_ptr<LeftPanel> panel;

    PanelRig()
    {
        // Built in the constructor body, when the processor and its driver already exist, because
        // the panel reads the processor's current take while it is being constructed.
        panel = std::make_unique<LeftPanel> (processor);
        panel->setSize (450, 800);
    }

    // The panel goes while the processor it was built on is still alive. Declaring it last gives
    // the same order; the reset spells it out.
    ~PanelRig() { panel.reset(); }

    /** Blocks of host MIDI: `notes` (beats at `tempo`) fall in the blocks where they are due. */
    void playNotesIn (const std::vector<FixtureNote>& notes, double tempo, double seconds)
    {
        // Sample positions count from the start of this call, not from the start of the take. A
        // second call begins again at beat 0, which lets a test append more material to a running
        // recording.
        const auto all = makeBuffer (notes, tempo, rate);
        // Rounded rather than truncated, so that a product such as 4.3 * 44100 / 441, which may
        // land just under 430 in floating point, still gives 430 blocks.
        const int blocks = (int) std::lround (seconds * rate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer input;
            // Each block takes the half-open range from its first sample up to the next block's
            // first sample, so no event is sent twice: one at sample 441 goes into the second
            // block at offset 0. Events due at or after the end of the last block are never sent.
            // With `seconds` = 1.0 at 120 BPM, a note on beat 2 falls on sample 44100 and is left
            // out.
            const int from = b * blockSize;
            for (const auto m : all)
                if (m.samplePosition >= from && m.samplePosition < from + blockSize)
                    input.addEvent (m.getMessage(), m.samplePosition - from);
            driver.processBlock (input);
        }
    }

    // Runs blocks without MIDI input, to let time pass for the transport, a pending start or a
    // recording.
    void idle (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            driver.processBlock();
    }

    // The processor announces a change of record state through an asynchronous update. This runs a
    // pending one at once on the calling thread and does nothing if none is waiting, so a test can
    // look at the state before and after the panel hears of it.
    void deliverRecordState() { processor.handleUpdateNowIfNeeded(); }

    void clickRecord (bool on)
    {
        // The callback is called directly instead of through a mouse click, so the button's own
        // flag has to be set first to match what a real click would leave.
        panel->getRecordButton().isRecording = on;
        panel->getRecordButton().onToggle (on);
    }

    void setHostTempo (double bpm)
    {
        // The tempo is set on the play head and then one block is run, because the processor reads
        // the play head while it processes. Without the block it would still work with the earlier
        // tempo.
        driver.playHead().setTempo (bpm);
        driver.processBlock();
    }

    PianoRoll& roll() { return panel->getPianoRoll(); }
};

juce::Array<MidiHistoryEntry> history()
{
    // Entry 0 is the newest. The settings object is a singleton, so entries outlive a PanelRig and
    // add up over the rigs of one test; the exact counts below rely on each test starting with an
    // empty history.
    return SettingsManager::getInstance()->getMidiHistory();
}

std::vector<FixtureNote> threeNotes()
{
    // Pitch, start beat and length in beats. The phrase ends on beat 3, short of a four-beat bar,
    // so rounding up to whole bars shows: at 120 BPM it lasts 1.5 s and its bar 2 s.
    return { { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 } };
}

std::vector<int> noteOnTimes (const juce::MidiBuffer& midi)
{
    // Note-on positions in samples, in buffer order. Two takes can then be compared by timing
    // alone, without their note-offs or pitches.
    std::vector<int> times;
    for (const auto m : midi)
        if (m.getMessage().isNoteOn())
            times.push_back (m.samplePosition);
    return times;
}
} // namespace

//==============================================================================
TEST (LeftPanelCapture, ARecordingStoppedByItsButtonIsPaddedShownSavedAndWrittenOnce)
{
    // `padded` is the expected length after stopping: the recorded time rounded up to units of two
    // beats, plus one further unit. At 120 BPM a unit is 1 s, so 4.0 s gives 4 + 1 = 5 and 4.3 s
    // gives 5 + 1 = 6. At 90 BPM a unit is 4/3 s, so 4.0 s is exactly three units and gives four,
    // about 5.33 s.
    struct Case
    {
        double tempo;
        double seconds;
        double padded;
    };
    // Raises the phrase by a semitone in each case. The history is shared by all three rigs and
    // does not store a repeat of its last entry, so identical phrases would spoil the final count
    // of three.
    int pitchOffset = 0;
    for (const auto c : { Case { 120.0, 4.0, 5.0 }, Case { 120.0, 4.3, 6.0 }, Case { 90.0, 4.0, 3.0 * 4.0 / 3.0 + 4.0 / 3.0 } })
    {
        PanelRig rig;
        rig.setHostTempo (c.tempo);

        rig.clickRecord (true);
        EXPECT_EQ (rig.processor.getRecordState(), RecordState::Recording);
        EXPECT_TRUE (logContains ("Recording started (MIDI-only instrument variant)"));
        // The processor is already recording at this point; the panel's timer is checked after the
        // notification has been delivered.
        rig.deliverRecordState();
        EXPECT_TRUE (rig.panel->isTimerRunning());

        auto notes = threeNotes();
        for (auto& n : notes)
            n.pitch += pitchOffset;
        ++pitchOffset;
        rig.playNotesIn (notes, c.tempo, c.seconds);
        rig.clickRecord (false);

        // Everything up to the next delivery is checked straight after the click: stopping by the
        // button finishes the take, pads it and sets the loop without waiting for the processor's
        // asynchronous message.
        EXPECT_EQ (rig.processor.getRecordState(), RecordState::Stopped);
        EXPECT_FALSE (rig.panel->isTimerRunning());
        // The roll and the timing saved by the processor are two copies of the same length and
        // loop, so both are compared with the expected value.
        EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), c.padded, 1.0e-6) << c.tempo << " " << c.seconds;
        EXPECT_NEAR (rig.processor.getMasterInputTiming().lengthSeconds, c.padded, 1.0e-6);
        EXPECT_DOUBLE_EQ (rig.roll().getModel().getLoopStart(), 0.0);
        EXPECT_NEAR (rig.roll().getModel().getLoopEnd(), c.padded, 1.0e-6);
        EXPECT_NEAR (rig.processor.getMasterInputTiming().loopEndSeconds, c.padded, 1.0e-6);
        EXPECT_DOUBLE_EQ (rig.roll().getModel().getTempo(), c.tempo);
        EXPECT_EQ (countNoteOns (rig.processor.copyMasterTake()), 3);
        EXPECT_TRUE (rig.panel->getPlayStopButton().hasContent);

        rig.deliverRecordState(); // the processor's own stopped state follows: no second entry
        const auto entries = history();
        // At least one, because the entries of the earlier cases are still there. The assertion
        // also protects the access to entry 0.
        ASSERT_GE (entries.size(), 1);
        EXPECT_EQ (entries[0].source, "Recording");
        EXPECT_EQ (entries[0].name, "Recording");
        EXPECT_DOUBLE_EQ (entries[0].tempo, c.tempo);
        EXPECT_EQ (entries[0].noteCount, 3);
        // The label begins with a non-ASCII character, so its bytes are passed explicitly as
        // UTF-8; juce::String expects plain ASCII from an ordinary char literal.
        EXPECT_EQ (rig.panel->getSourceLabel().getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f MIDI")));
        EXPECT_FALSE (rig.panel->getEmptyHintLabel().isVisible());
    }
    // One entry per case: neither the button's stop nor the delivered stopped state wrote a second
    // one.
    EXPECT_EQ (history().size(), 3);
}

TEST (LeftPanelCapture, AnAutoRecordingStartedAndStoppedByTheHostFillsTheRollAsItGrows)
{
    PanelRig rig;
    // The toggle has to reach both the processor and the stored configuration, so the two are
    // checked separately.
    rig.panel->getAutoRecordToggle().onToggle (true);
    EXPECT_TRUE (rig.processor.isAutoRecordOnPlay());
    EXPECT_TRUE ((bool) SettingsManager::getInstance()->getConfigData().getProperty ("autoRecordOnPlay", false));

    // Nothing clicks the record button here. The transport is set to playing before the blocks
    // run, and the processor starts recording when it sees that while processing.
    rig.driver.playHead().setPlaying (true);
    rig.playNotesIn (threeNotes(), 120.0, 1.0);
    ASSERT_EQ (rig.processor.getRecordState(), RecordState::Recording);
    // Until this delivery only the processor has changed state; the record button and the roll
    // follow it here.
    rig.deliverRecordState();
    EXPECT_TRUE (rig.panel->getRecordButton().isRecording);
    EXPECT_TRUE (rig.roll().isRecording());

    rig.panel->timerCallback(); // the growing take reaches the roll
    // 100 blocks make 1.0 s, and the tolerance of 0.02 s is two blocks. The length is still the
    // raw recorded time, because padding comes only when the recording stops.
    EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), 1.0, 0.02);
    // A take that is still growing does not count as content to play; the button gets it after the
    // stop.
    EXPECT_FALSE (rig.panel->getPlayStopButton().hasContent);

    // The beat count starts again, so this note falls 1.0 s into the take. The recording is then
    // 1.0 + 1.5 = 2.5 s long, which rounds up to 3 s and becomes 4 s with the extra unit.
    rig.playNotesIn ({ { 67, 0.0, 1.0 } }, 120.0, 1.5);
    rig.driver.playHead().setPlaying (false);
    // The processor notices that the transport has stopped only in its next block, so one has to
    // run before the state can change.
    rig.idle (1);
    ASSERT_EQ (rig.processor.getRecordState(), RecordState::Stopped);
    rig.deliverRecordState();

    EXPECT_FALSE (rig.panel->getRecordButton().isRecording);
    EXPECT_FALSE (rig.roll().isRecording());
    EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), 4.0, 1.0e-6) << "2.5 s in units of 1 s, plus one";
    EXPECT_NEAR (rig.processor.getMasterInputTiming().lengthSeconds, 4.0, 1.0e-6);
    EXPECT_TRUE (rig.panel->getPlayStopButton().hasContent);
    ASSERT_EQ (history().size(), 1);
    EXPECT_EQ (history()[0].source, "Recording");
}

TEST (LeftPanelCapture, ALoadedFileBecomesTheTakeAtTheHostTempoAndIsWrittenToTheHistoryOnce)
{
    PanelRig rig;
    rig.setHostTempo (100.0);
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("riff.mid");
    ASSERT_TRUE (writeMidiFile (file, threeNotes(), 100.0));

    // The same file is loaded twice on purpose. The second load must again become the take but add
    // no second entry, as its notes equal those of the last one.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (rig.roll().loadFirstReadableMidiFile ({ file.getFullPathName() }));

    EXPECT_EQ (rig.processor.getRecordState(), RecordState::Stopped);
    EXPECT_DOUBLE_EQ (rig.processor.getMasterTakeTempo(), 100.0);
    EXPECT_EQ (countNoteOns (rig.processor.copyMasterTake()), 3);
    // The notes end on beat 3, which is 1.8 s at 100 BPM; the length is rounded up to the
    // four-beat bar, 4 * 0.6 = 2.4 s.
    EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), 2.4, 1.0e-6) << "one bar at 100 BPM";
    EXPECT_NEAR (rig.processor.getMasterInputTiming().lengthSeconds, rig.roll().getModel().getLengthSeconds(), 1.0e-9);
    EXPECT_DOUBLE_EQ (rig.processor.getMasterInputTiming().loopEndSeconds, rig.roll().getModel().getLoopEnd());

    const auto entries = history();
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].source, "MIDI Import");
    EXPECT_EQ (entries[0].name, "riff");
    // The panel remembers its input's entry by timestamp, and later loop edits find the entry
    // through it. After the repeated load it must still point to the one stored entry.
    EXPECT_EQ (rig.panel->getInputHistoryTimestamp(), entries[0].timestamp);
    EXPECT_TRUE (rig.panel->getPlayStopButton().hasContent);
}

TEST (LeftPanelCapture, AGenerationSentToTheInputIsConvertedToTheProcessorsRateAndLeavesTheHistoryAlone)
{
    PanelRig rig;
    // One beat at 90 BPM is 32000 samples at 48 kHz but 29400 at 44.1 kHz. A take copied without
    // conversion would therefore play late by more than one sample from the second note on.
    const auto at48k = makeBuffer (threeNotes(), 90.0, 48000.0);
    rig.panel->loadMidiFromGeneration (at48k, 48000.0, 90.0, 8.0 / 3.0);

    const auto take = rig.processor.copyMasterTake();
    // The same phrase built directly at the processor's rate serves as the reference. Converted
    // positions may differ from it by one sample through rounding.
    const auto expected = noteOnTimes (makeBuffer (threeNotes(), 90.0, rate));
    const auto times = noteOnTimes (take);
    ASSERT_EQ (times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR (times[i], expected[i], 1) << i;

    EXPECT_DOUBLE_EQ (rig.processor.getMasterTakeTempo(), 90.0);
    EXPECT_DOUBLE_EQ (rig.roll().getModel().getSampleRate(), rate);
    // 8/3 s is four beats at 90 BPM. The length handed over with the generation is kept, although
    // the notes themselves end after 2 s.
    EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), 8.0 / 3.0, 1.0e-9);
    EXPECT_NEAR (rig.processor.getMasterInputTiming().lengthSeconds, 8.0 / 3.0, 1.0e-9);
    EXPECT_EQ (history().size(), 0);
    // Six events are three note-ons and three note-offs.
    EXPECT_TRUE (logContains ("LeftPanel: Loaded MIDI from generation (6 events)"));
    // The take exists now: the empty hint gives way to the source line at once, not at the next layout.
    EXPECT_FALSE (rig.panel->getEmptyHintLabel().isVisible());
    EXPECT_TRUE (rig.panel->getSourceLabel().isVisible());
}

TEST (LeftPanelCapture, ATempoOfZeroOrLessReadsAs120Everywhere)
{
    // NaN is listed separately because it fails every ordered comparison: a test such as "tempo <=
    // 0" is false for it and would let it through.
    for (const double bad : { 0.0, -40.0, std::numeric_limits<double>::quiet_NaN() })
    {
        PanelRig rig;
        // The length of -1.0 is unusable as well, so a positive, finite one has to be found from
        // the notes and the replaced tempo.
        rig.panel->loadMidiFromGeneration (makeBuffer (threeNotes()), rate, bad, -1.0);
        EXPECT_DOUBLE_EQ (rig.processor.getMasterTakeTempo(), 120.0);
        EXPECT_DOUBLE_EQ (rig.roll().getModel().getTempo(), 120.0);
        EXPECT_TRUE (std::isfinite (rig.processor.getMasterInputTiming().lengthSeconds));
        EXPECT_GT (rig.processor.getMasterInputTiming().lengthSeconds, 0.0);
        EXPECT_DOUBLE_EQ (rig.panel->getRecordingInfoLabel().tempo, 120.0);
    }
}

TEST (LeftPanelCapture, AHistoryEntryIsScaledToTheHostTempoAndRateWithItsStoredLoop)
{
    // `timeScale` is the factor for sample positions, storedTempo / hostTempo * rate / storedRate.
    // In the first case it is 100 / 125 = 0.8: a beat shrinks from 26460 to 21168 samples. In the
    // second only the rate differs, so 24000 samples become 22050 and the time in seconds stays
    // the same.
    struct Case
    {
        double storedTempo;
        double hostTempo;
        double storedRate;
        double loopStart, loopEnd;
        double timeScale;
        bool restored;
    };
    // The first case has a stored loop, which is scaled along with the notes: 0.5 to 2.5 s becomes
    // 0.4 to 2.0 s. The second stores 0.0 to 0.0, which counts as no loop, so the default of one
    // whole bar applies, 2.0 s at 120 BPM.
    const Case cases[] = {
        { 100.0, 125.0, rate, 0.5, 2.5, 0.8, true },
        { 120.0, 120.0, 48000.0, 0.0, 0.0, rate / 48000.0, false },
    };

    int pitchOffset = 0;
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.setHostTempo (c.hostTempo);
        auto notes = threeNotes();
        for (auto& n : notes)
            n.pitch += pitchOffset; // another phrase, not a duplicate of the last entry
        ++pitchOffset;
        const auto stored = makeBuffer (notes, c.storedTempo, c.storedRate);
        SettingsManager::getInstance()->addMidiHistoryEntry (stored, c.storedRate, c.storedTempo, "MIDI Import", "old", c.loopStart,
                                                             c.loopEnd);
        // The entry just added is the newest, so it is at index 0.
        const auto entry = history()[0];

        rig.panel->showMidiHistoryOverlay(); // no editor around it: built, not shown
        ASSERT_NE (rig.panel->getHistoryOverlay(), nullptr);
        // Calls the overlay's callback as a choice in its list would, passing the stored buffer
        // unscaled; the panel does the conversion.
        rig.panel->getHistoryOverlay()->onMidiSelected (stored, entry);

        const auto before = noteOnTimes (stored), after = noteOnTimes (rig.processor.copyMasterTake());
        ASSERT_EQ (before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR (after[i], before[i] * c.timeScale, 1.0) << i;

        // After scaling, the take belongs to the current tempo, not to the one it was stored with.
        EXPECT_DOUBLE_EQ (rig.processor.getMasterTakeTempo(), c.hostTempo);
        if (c.restored)
        {
            EXPECT_NEAR (rig.roll().getModel().getLoopStart(), c.loopStart * c.timeScale, 1.0e-9);
            EXPECT_NEAR (rig.roll().getModel().getLoopEnd(), c.loopEnd * c.timeScale, 1.0e-9);
            EXPECT_TRUE (logContains ("storedTempo=100.0 BPM, currentTempo=125.0 BPM, loop=0.40s-2.00s (restored)"));
        }
        else
        {
            EXPECT_DOUBLE_EQ (rig.roll().getModel().getLoopStart(), 0.0);
            EXPECT_NEAR (rig.roll().getModel().getLoopEnd(), 2.0, 1.0e-9);
            EXPECT_TRUE (logContains (" (default)"));
        }
        // Compared for exact equality with the roll: the processor receives the loop that the roll
        // shows rather than working out its own.
        EXPECT_DOUBLE_EQ (rig.processor.getMasterInputTiming().loopStartSeconds, rig.roll().getModel().getLoopStart());
        EXPECT_DOUBLE_EQ (rig.processor.getMasterInputTiming().loopEndSeconds, rig.roll().getModel().getLoopEnd());
        EXPECT_EQ (rig.panel->getSourceLabel().getText(), "MIDI");
    }
}

TEST (LeftPanelCapture, ALoopEditUpdatesTheEntryOfThisInputNotTheNewest)
{
    PanelRig rig;
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("input.mid");
    ASSERT_TRUE (writeMidiFile (file, threeNotes(), 120.0));
    ASSERT_TRUE (rig.roll().loadFirstReadableMidiFile ({ file.getFullPathName() }));
    const auto inputStamp = rig.panel->getInputHistoryTimestamp();
    // Guards the checks below, which recognise the input's entry by this stamp; zero would mean
    // that the panel had none.
    ASSERT_NE (inputStamp, 0);

    juce::Thread::sleep (2); // a later timestamp for the generation's entry
    // Written straight into the settings, past the panel. The newest entry is now a different one
    // from the panel's input, so an edit that simply went to entry 0 would be caught.
    SettingsManager::getInstance()->addMidiHistoryEntry (makeBuffer ({ { 40, 0.0, 8.0 } }), rate, 120.0, "Generation", "later", 0.0, 4.0);

    // Setting the loop on the model is only half of an edit. loopRegionChanged then reports it, as
    // after a drag in the roll, and the panel passes it on to the processor and the history.
    rig.roll().getModel().setLoop (0.5, 1.5);
    rig.roll().loopRegionChanged();

    auto entries = history();
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].name, "later");
    EXPECT_DOUBLE_EQ (entries[0].loopEnd, 4.0) << "the newest entry keeps its loop";
    EXPECT_EQ (entries[1].timestamp, inputStamp);
    EXPECT_DOUBLE_EQ (entries[1].loopStart, 0.5);
    EXPECT_DOUBLE_EQ (entries[1].loopEnd, 1.5);
    EXPECT_DOUBLE_EQ (rig.processor.getMasterInputTiming().loopStartSeconds, 0.5);
    EXPECT_DOUBLE_EQ (rig.processor.getMasterInputTiming().loopEndSeconds, 1.5);

    // Once its entry is gone, a loop edit writes nothing into the history.
    {
        auto& settings = *SettingsManager::getInstance();
        // The configuration is changed directly here, so the settings' lock is held. The enclosing
        // block releases it before the roll reports its next edit.
        const juce::ScopedLock lock (settings.getLock());
        // Keeps only the newest entry, "later", and so removes the one that the panel's remembered
        // timestamp refers to.
        auto kept = juce::Array<juce::var> { settings.getConfigData()["midiHistory"][0] };
        settings.getConfigData().getDynamicObject()->setProperty ("midiHistory", kept);
    }
    rig.roll().getModel().setLoop (0.25, rig.roll().getModel().getLoopEnd());
    rig.roll().loopRegionChanged();
    entries = history();
    ASSERT_EQ (entries.size(), 1);
    // The remaining entry must not take over the edit in place of the missing one, while the
    // processor's own timing still follows it.
    EXPECT_DOUBLE_EQ (entries[0].loopStart, 0.0);
    EXPECT_DOUBLE_EQ (rig.processor.getMasterInputTiming().loopStartSeconds, 0.25);
}

TEST (LeftPanelCapture, PlayStartsOnTheNextBarAndASecondClickCancelsAPendingStart)
{
    PanelRig rig;
    rig.panel->getAutoRecordToggle().onToggle (false); // the host's start must not start a recording
    rig.panel->loadMidiFromGeneration (makeBuffer (threeNotes()), rate, 120.0, 2.0);
    rig.driver.playHead().setPlaying (true);
    // The next bar line is at beat 4, three beats of 0.5 s or 150 blocks away.
    rig.driver.playHead().setPpqPosition (1.0); // mid-bar at 120 BPM: the bar line is 1.5 s away
    rig.idle (1);

    rig.panel->getPlayStopButton().onClick();
    EXPECT_TRUE (rig.processor.isMasterStartPending());
    // Half a second, well short of the bar line, so the start must still be waiting.
    rig.idle (50);
    EXPECT_FALSE (rig.processor.getMasterEngine().isPlaying.load()) << "waits for the bar line";

    rig.panel->getPlayStopButton().onClick();
    EXPECT_FALSE (rig.processor.isMasterStartPending()) << "the second click cancels";
    // Two more seconds carry the transport past the bar line where the cancelled start would have
    // fired. Silence here proves that the click removed the start and did not merely delay it.
    rig.idle (200);
    EXPECT_FALSE (rig.processor.getMasterEngine().isPlaying.load());

    // By now 251 blocks have run, which puts the transport near beat 6. The next bar line, beat 8,
    // is about one second away and falls within the 200 blocks that follow.
    rig.panel->getPlayStopButton().onClick();
    rig.idle (200);
    EXPECT_TRUE (rig.processor.getMasterEngine().isPlaying.load()) << "started on the bar line";

    int stops = 0;
    // Attached only now, so that it counts this one stop and none of the earlier clicks.
    rig.panel->setOnMasterPlayStopped ([&] { ++stops; });
    rig.panel->getPlayStopButton().onClick();
    // No block runs between the click and this check: stopping takes effect at once, unlike
    // starting, which waits for the bar.
    EXPECT_FALSE (rig.processor.getMasterEngine().isPlaying.load());
    EXPECT_EQ (stops, 1);
}

TEST (LeftPanelCapture, AMovedLoopWhilePlayingRestartsOnTheVisibleNotesOnly)
{
    PanelRig rig;
    rig.panel->loadMidiFromGeneration (makeBuffer (threeNotes()), rate, 120.0, 2.0);
    rig.panel->getPlayStopButton().onClick(); // host stopped: starts at once
    rig.idle (10);
    ASSERT_TRUE (rig.processor.getMasterEngine().isPlaying.load());

    // Finds the middle note by pitch, because its index in the model is not taken for granted. It
    // starts at 0.5 s, inside the new loop, so it would be heard if it were still played.
    int hidden = -1;
    for (int i = 0; i < rig.roll().getModel().getNotes().size(); ++i)
        if (rig.roll().getModel().getNotes()[i].pitch == 64)
            hidden = i;
    ASSERT_GE (hidden, 0);
    rig.roll().getModel().selectNote (hidden, false);
    rig.roll().getModel().deleteSelection();
    // Shortens the loop from 2.0 to 1.5 s. Together with the deleted note this changes both the
    // range and the contents of what is playing.
    rig.roll().getModel().setLoop (rig.roll().getModel().getLoopStart(), 1.5);
    rig.roll().loopRegionChanged();
    rig.idle (1); // the audio thread swaps the new loop in at the position it had reached
    ASSERT_TRUE (rig.processor.getMasterEngine().isPlaying.load());
    // Ten blocks before the edit and one after it make 11 * 441 = 4851 samples. A restart from the
    // loop's beginning would leave the position far below that.
    EXPECT_GE (rig.processor.getMasterEngine().currentSamplePosition.load(), 11 * blockSize) << "kept its place";

    const auto events = rig.driver.run (400);
    const auto played = filterEvents (events, [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    // Without this the loop below would also pass if playback had fallen silent.
    ASSERT_FALSE (played.empty());
    for (const auto& e : played)
        EXPECT_NE (e.message.getNoteNumber(), 64) << "a hidden note sounded at " << e.time;
}

TEST (LeftPanelCapture, AStoppedStateThatArrivesAfterItsTakeWasReplacedIsSkipped)
{
    PanelRig rig;
    rig.clickRecord (true);
    rig.deliverRecordState();
    rig.playNotesIn (threeNotes(), 120.0, 3.0);

    // Replaces the take while the recording is still running. That ends the recording, but its
    // stopped message stays pending until the next delivery, when the take it refers to is already
    // gone.
    rig.panel->loadMidiFromGeneration (makeBuffer ({ { 48, 0.0, 4.0 } }), rate, 120.0, 2.0);
    EXPECT_FALSE (rig.panel->getRecordButton().isRecording);
    rig.deliverRecordState();

    // Handled as the end of a recording, the late message would pad the 2.0 s to 3.0 s by the rule
    // of the first test.
    EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), 2.0, 1.0e-9) << "not re-padded as a recording";
    // The single note of the generation, not the three recorded before it.
    EXPECT_EQ (countNoteOns (rig.processor.copyMasterTake()), 1);
    EXPECT_EQ (history().size(), 0) << "the replaced recording is not written as the input";
    EXPECT_FALSE (rig.roll().isRecording());
}

TEST (LeftPanelCapture, ATakeRestoredWithTheSavedStateIsShownWithItsLoop)
{
    // No PanelRig here, since it would build the panel too early. The take and its timing have to
    // be in the processor before the panel's constructor looks for them.
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor, rate, blockSize);
    processor.installMasterTake (makeBuffer (threeNotes()), 120.0);
    processor.setMasterInputTiming (4.0, 1.0, 3.0);

    LeftPanel panel (processor);
    EXPECT_NEAR (panel.getPianoRoll().getModel().getLengthSeconds(), 4.0, 1.0e-9);
    // The loop of 1.0 to 3.0 s differs from the full length on purpose, so that a panel falling
    // back to the whole take would be noticed.
    EXPECT_DOUBLE_EQ (panel.getPianoRoll().getModel().getLoopStart(), 1.0);
    EXPECT_DOUBLE_EQ (panel.getPianoRoll().getModel().getLoopEnd(), 3.0);
    EXPECT_TRUE (panel.getPlayStopButton().hasContent);
    EXPECT_FALSE (panel.getEmptyHintLabel().isVisible());
    EXPECT_TRUE (logContains ("LeftPanel - Restored recorded MIDI from saved state"));
}

TEST (LeftPanelCapture, AFinishedTranscriptionIsShownInWholeBarsAndWrittenToTheHistory)
{
    PanelRig rig;
    // The take has to be installed before the callback runs, because the callback carries only a
    // success flag and the panel fetches the notes from the processor.
    rig.processor.installMasterTake (makeBuffer (threeNotes()), 120.0); // what the transcriber leaves
    rig.processor.onTranscriptionFinished (true);

    EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), 2.0, 1.0e-9) << "1.5 s rounded up to a bar";
    EXPECT_NEAR (rig.processor.getMasterInputTiming().lengthSeconds, 2.0, 1.0e-9);
    EXPECT_NEAR (rig.processor.getMasterInputTiming().loopEndSeconds, rig.roll().getModel().getLoopEnd(), 1.0e-9);
    EXPECT_EQ (rig.panel->getSourceLabel().getText(), juce::String::fromUTF8 ("\xe2\x97\x8f Audio"));
    EXPECT_TRUE (rig.panel->getPlayStopButton().hasContent);
    ASSERT_EQ (history().size(), 1);
    EXPECT_EQ (history()[0].source, "Audio Import");

    // A second rig with an empty take. The transcription still reports success, so the label tells
    // the user that no notes were found. The history is shared with the first rig, hence the
    // unchanged count of one.
    PanelRig empty;
    empty.processor.installMasterTake ({}, 120.0);
    empty.processor.onTranscriptionFinished (true);
    EXPECT_EQ (empty.panel->getSourceLabel().getText(), juce::String::fromUTF8 ("\xe2\x97\x8f Audio (0 notes)"));
    EXPECT_FALSE (empty.panel->getPlayStopButton().hasContent);
    EXPECT_EQ (history().size(), 1) << "an empty result writes no entry";
}

TEST (LeftPanelCapture, ATestPhraseChosenFromTheMenuBecomesTheInputWithItsLengthAndLoop)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("phrases");
    ASSERT_TRUE (writeTestPhrases (folder));
    {
        // The folder is stored before the rig is built, so the setting is in place when the panel
        // and its menu are created.
        auto& settings = *SettingsManager::getInstance();
        const juce::ScopedLock lock (settings.getLock());
        settings.getConfigData().getDynamicObject()->setProperty ("testMidiFolder", folder.getFullPathName());
    }

    PanelRig rig;
    rig.clickRecord (true); // a running recording is left for the phrase
    rig.playNotesIn ({ { 50, 0.0, 1.0 } }, 120.0, 1.0);
    // Stands for choosing the item with id 1. JUCE popup menus return 0 when they are dismissed,
    // so real items start at 1.
    rig.panel->getTestMidiMenu()->handleResult (1);
    rig.deliverRecordState();

    const auto name = TestMidiMenu::fileNameForResult (1);
    EXPECT_FALSE (rig.panel->getRecordButton().isRecording);
    // An exact count shows that the note recorded a moment ago was dropped and not merged into the
    // phrase, even after the recording's late stopped message was delivered.
    EXPECT_EQ (rig.processor.copyMasterTake().getNumEvents(), testPhraseEventCount (name));
    EXPECT_NEAR (rig.processor.getMasterInputTiming().lengthSeconds, rig.roll().getModel().getLengthSeconds(), 1.0e-9);
    // A beat lasts 0.5 s at 120 BPM. The roll may be longer than the phrase, since lengths are
    // rounded up to bars, but must never cut it off; the tiny margin absorbs floating-point error.
    EXPECT_GE (rig.roll().getModel().getLengthSeconds(), testPhraseLengthBeats (name) * 0.5 - 1.0e-9);
    EXPECT_NEAR (rig.processor.getMasterInputTiming().loopEndSeconds, rig.roll().getModel().getLoopEnd(), 1.0e-9);
    EXPECT_TRUE (rig.panel->getPlayStopButton().hasContent);
    EXPECT_EQ (history().size(), 0) << "a test phrase stays out of the history";
    EXPECT_TRUE (rig.panel->getSourceLabel().isVisible());
}

TEST (LeftPanelCapture, TheSavedLengthAndLoopNeverHoldANonFiniteTime)
{
    OrvantisAudioProcessor processor;
    // Each value is checked on its own: the NaN length and the infinite loop start both become
    // 0.0, while the valid loop end of 1.5 is kept.
    processor.setMasterInputTiming (std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.5);
    EXPECT_DOUBLE_EQ (processor.getMasterInputTiming().lengthSeconds, 0.0);
    EXPECT_DOUBLE_EQ (processor.getMasterInputTiming().loopStartSeconds, 0.0);
    EXPECT_DOUBLE_EQ (processor.getMasterInputTiming().loopEndSeconds, 1.5);

    // The fallback to 120 BPM also holds in the processor itself, with no panel involved.
    processor.installMasterTake (makeBuffer (threeNotes()), -1.0);
    EXPECT_DOUBLE_EQ (processor.getMasterTakeTempo(), 120.0);
    EXPECT_EQ (processor.getRecordState(), RecordState::Stopped);
}

TEST (LeftPanelCapture, ClipsMadeFromScratchBecomeGenerationsAndTheFirstTheInput)
{
    PanelRig rig;
    std::vector<LeftPanel::CreatedClip> clips;
    for (int i = 0; i < 3; ++i)
    {
        LeftPanel::CreatedClip clip;
        // Four beats at 120 BPM, matching the length of 2.0 s set below. Each clip has its own
        // pitch.
        clip.midi = makeBuffer ({ { 60 + i, 0.0, 4.0 } });
        clip.lengthSeconds = 2.0;
        clip.name = "Chords " + juce::String (i + 1);
        // Only the middle clip lacks an algorithm id, to show that the replacement name is applied
        // to single clips.
        clip.algorithmId = i == 1 ? juce::String() : juce::String ("melody-pattern");
        clips.push_back (clip);
    }

    rig.panel->addCreatedClips ({});
    EXPECT_EQ (rig.processor.getGenerationManager().getNumGenerations(), 0) << "an empty list does nothing";

    rig.panel->addCreatedClips (clips);
    ASSERT_EQ (rig.processor.getGenerationManager().getNumGenerations(), 3);
    // Index 1 is the middle clip, so this also checks that the generations keep the order of the
    // list. The file name is the clip's name with ".mid" added.
    const auto second = rig.processor.getGenerationManager().getGenerations()[1];
    EXPECT_EQ (second.filename, "Chords 2.mid");
    EXPECT_EQ (second.algorithmName, "chord-markov") << "an empty algorithm id";
    EXPECT_EQ (second.transformationType, "from-scratch");
    EXPECT_DOUBLE_EQ (second.loopEndTime, 2.0);
    // One note-on and one note-off; the other two clips became generations only.
    EXPECT_EQ (rig.processor.copyMasterTake().getNumEvents(), 2) << "the first clip is the input";
    EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), 2.0, 1.0e-9);
    EXPECT_FALSE (rig.processor.isMasterStartPending()) << "the master was not playing";
    EXPECT_TRUE (logContains ("CreateFromScratch: Loaded 3 generation(s)"));

    // Results that arrive while the master plays start the new input again on the bar.
    rig.panel->getPlayStopButton().onClick();
    rig.idle (2);
    ASSERT_TRUE (rig.processor.getMasterEngine().isPlaying.load());
    rig.panel->timerCallback();
    rig.panel->addCreatedClips ({ clips.back() });
    // No block has run since the clips arrived, so the new start is still waiting. The button
    // already shows playing, so the change of input does not look like a stop.
    EXPECT_TRUE (rig.processor.isMasterStartPending());
    EXPECT_TRUE (rig.panel->getPlayStopButton().isPlaying);
}

TEST (LeftPanelCapture, AnAutoRecordingWithoutNotesGivesTheLoadedTakeBackExactlyAsItWas)
{
    PanelRig rig;
    rig.setHostTempo (120.0);
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("two-bars.mid");
    // The last note ends at beat 7.98, just under two bars, so the length rounds up to exactly 4.0
    // s at 120 BPM.
    ASSERT_TRUE (writeMidiFile (file, { { 60, 0.0, 1.0 }, { 64, 2.0, 1.0 }, { 67, 4.0, 1.0 }, { 72, 7.0, 0.98 } }, 120.0));
    ASSERT_TRUE (rig.roll().loadFirstReadableMidiFile ({ file.getFullPathName() }));

    // Records the take, length, loop and label before any recording, as the reference for both
    // rounds.
    const auto takeBefore = noteOnTimes (rig.processor.copyMasterTake());
    const auto lengthBefore = rig.roll().getModel().getLengthSeconds();
    const auto loopBefore = std::make_pair (rig.roll().getModel().getLoopStart(), rig.roll().getModel().getLoopEnd());
    const auto labelBefore = rig.panel->getRecordingInfoLabel().loopDurationMs;
    ASSERT_NEAR (lengthBefore, 4.0, 1.0e-6);
    ASSERT_EQ (history().size(), 1);

    rig.panel->getAutoRecordToggle().onToggle (true);
    // The second round starts from a take that has already been given back once. A change made on
    // each return would add up here, for instance a length growing from 4 to 5 to 6 s.
    for (int round = 0; round < 2; ++round)
    {
        rig.driver.playHead().setPlaying (true);
        // 1.5 s of recording with no MIDI at all.
        rig.idle (150);
        ASSERT_EQ (rig.processor.getRecordState(), RecordState::Recording);
        rig.deliverRecordState();
        // The tick hands the growing, empty take to the roll, as it would in use. What the roll
        // showed before therefore has to be put back after the stop, not just left alone.
        rig.panel->timerCallback();

        rig.driver.playHead().setPlaying (false);
        rig.idle (10);
        ASSERT_EQ (rig.processor.getRecordState(), RecordState::Stopped);
        rig.deliverRecordState();

        // This flag separates a stop that kept the earlier take from one that produced a new take;
        // in the first case the panel must neither pad the length nor write an entry.
        EXPECT_TRUE (rig.processor.wasPreviousTakeKept());
        EXPECT_EQ (noteOnTimes (rig.processor.copyMasterTake()), takeBefore);
        EXPECT_FALSE (rig.roll().isRecording());
        EXPECT_NEAR (rig.roll().getModel().getLengthSeconds(), lengthBefore, 1.0e-9) << "round " << round;
        // Compared exactly, not within a tolerance: the loop has to come back as the same values
        // and not be worked out again.
        EXPECT_EQ (std::make_pair (rig.roll().getModel().getLoopStart(), rig.roll().getModel().getLoopEnd()), loopBefore);
        EXPECT_NEAR (rig.processor.getMasterInputTiming().lengthSeconds, lengthBefore, 1.0e-9);
        EXPECT_DOUBLE_EQ (rig.panel->getRecordingInfoLabel().loopDurationMs, labelBefore);
        EXPECT_EQ (history().size(), 1) << "a kept take is in the history already";
    }
}

#include "ReceiverTap.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/MidiFixtures.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr double rate = 44100.0;
constexpr double samplesPerBeat120 = rate / 2.0;

/** The absolute sample at which a host that started at `startPpq` (sample 0) reaches `ppq`. */
juce::int64 sampleOfPpq (double ppq, double startPpq, double tempo = 120.0)
{
    return std::llround ((ppq - startPpq) * rate * 60.0 / tempo);
}

/** A processor whose host plays from `startPpq`, with auto-record off so recording starts stop nothing. */
struct SyncFixture
{
    explicit SyncFixture (double startPpq = 0.0, double tempo = 120.0)
    {
        processor.setAutoRecordOnPlay (false);
        driver.playHead().setTempo (tempo);
        driver.playHead().setPpqPosition (startPpq);
        driver.playHead().setPlaying (true);
    }

    void armAndRequest (const juce::MidiBuffer& midi, double tempo, double loopSeconds, const juce::String& id, int slot = -1)
    {
        processor.armGenerationForSync (midi, tempo, loopSeconds, id, slot);
        processor.requestArmedStart();
    }

    OrvantisAudioProcessor processor;
    BlockDriver driver { processor, rate, 512 };
};
} // namespace

TEST (ProcessorSync, ArmedGenerationStartsOnTheNextBarLineAtTheHostsPlaceInItsLoop)
{
    SyncFixture f (1.0);
    f.armAndRequest (fourQuarterNotes(), 120.0, 2.0, "0123456789abcdef0123456789abcdef");

    const auto events = f.driver.runUntilPpq (7.0);
    const auto notes = noteOnsOf (events);
    flushLog();

    // The first bar line is at beat 4, inside a block: the loop enters there at its start, so its
    // first note sounds on the line's own sample and the second exactly on beat 5.
    ASSERT_GE (notes.size(), 2u);
    EXPECT_EQ (notes[0], (std::pair<juce::int64, int> { sampleOfPpq (4.0, 1.0), 60 }));
    EXPECT_EQ (notes[1], (std::pair<juce::int64, int> { sampleOfPpq (5.0, 1.0), 62 }));
    EXPECT_TRUE (logContains ("GEN ARMED: 01234567"));
    EXPECT_TRUE (logContains ("GEN SYNC: start at 0.00s (DAW ppq=4.0)"));
    EXPECT_EQ (f.processor.getPlayingGenerationId(), "0123456789abcdef0123456789abcdef");
    EXPECT_FALSE (f.processor.isArmedStartRequested());
}

TEST (ProcessorSync, ArmedGenerationLoopsInStepWithTheBarsFor64Bars)
{
    struct Case
    {
        double generationTempo;
        double hostTempo;
    };
    for (const auto& c : { Case { 120.0, 120.0 }, Case { 100.0, 120.0 }, Case { 120.0, 97.0 } })
    {
        SyncFixture f (0.0, c.hostTempo);
        const double loopSeconds = 4.0 * 60.0 / c.generationTempo;
        f.armAndRequest (fourQuarterNotes (c.generationTempo), c.generationTempo, loopSeconds, "steady");

        const auto notes = noteOnsOf (f.driver.runUntilPpq (64.0 * 4.0));

        std::vector<juce::int64> downbeats;
        for (const auto& [sample, note] : notes)
            if (note == 60 && sample < sampleOfPpq (64.0 * 4.0, 0.0, c.hostTempo) - 2)
                downbeats.push_back (sample);

        ASSERT_EQ (downbeats.size(), 64u) << c.generationTempo << " over " << c.hostTempo;
        for (size_t bar = 0; bar < downbeats.size(); ++bar)
            EXPECT_NEAR ((double) downbeats[bar], (double) sampleOfPpq (4.0 * (double) bar, 0.0, c.hostTempo), 1.0)
                << "bar " << bar << " of a " << c.generationTempo << " BPM loop under " << c.hostTempo << " BPM";
    }
}

TEST (ProcessorSync, PlacementInTheLoopUsesTheScaledTimelineWhenTempiDiffer)
{
    // A one-bar loop made at 240 BPM lasts a second; under a 120 BPM host it spans two seconds.
    SyncFixture f (6.0, 120.0);
    f.processor.armGenerationForSync (fourQuarterNotes (240.0), 240.0, 1.0, "fast", -1);
    f.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);

    const auto notes = noteOnsOf (f.driver.runUntilPpq (8.5));

    // Host beat 6 is the third beat of the bar: the loop's third note, then its fourth a beat later.
    ASSERT_GE (notes.size(), 3u);
    EXPECT_EQ (notes[0], (std::pair<juce::int64, int> { 0, 64 }));
    EXPECT_EQ (notes[1], (std::pair<juce::int64, int> { sampleOfPpq (7.0, 6.0), 65 }));
    EXPECT_EQ (notes[2], (std::pair<juce::int64, int> { sampleOfPpq (8.0, 6.0), 60 }));
}

TEST (ProcessorSync, FollowsTheHostsLoopWhenItLoops)
{
    SyncFixture f (9.0, 120.0);
    f.driver.playHead().setLoop (8.0, 16.0, true);
    f.processor.armGenerationForSync (fourQuarterNotes(), 120.0, 2.0, "looped", -1);
    f.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);

    f.driver.processBlock();
    flushLog();
    EXPECT_TRUE (logContains ("GEN SYNC: start at 0.50s (DAW ppq=9.0)"));
}

TEST (ProcessorSync, StartsFromTheBeginningWhenTheHostIsStopped)
{
    SyncFixture f (13.3);
    f.driver.playHead().setPlaying (false);
    f.armAndRequest (fourQuarterNotes(), 120.0, 2.0, "stopped");

    const auto notes = noteOnsOf (f.driver.run (2));
    flushLog();

    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes[0], (std::pair<juce::int64, int> { 0, 60 }));
    EXPECT_TRUE (logContains ("GEN SYNC: start from beginning"));
}

TEST (ProcessorSync, LoopEndSwitchWaitsForThePlayingGenerationToWrap)
{
    SyncFixture f (0.0);
    // A loop of a bar and a half: its wrap does not fall on a bar line.
    f.armAndRequest (noteAt (50, 0, 1000), 120.0, 3.0, "first");
    f.driver.runUntilPpq (2.0);

    f.processor.armGenerationForSync (noteAt (70, 0, 1000), 120.0, 2.0, "second", -1);
    f.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::atLoopEnd);

    const auto notes = noteOnsOf (f.driver.runUntilPpq (9.0));
    flushLog();

    std::vector<juce::int64> secondStarts;
    for (const auto& [sample, note] : notes)
        if (note == 70)
            secondStarts.push_back (sample);

    ASSERT_FALSE (secondStarts.empty());
    // The first loop wraps after 3 s (beat 6), inside a block; the new run takes over in that
    // block, not at the bar line before it.
    const auto wrap = sampleOfPpq (6.0, 0.0);
    EXPECT_GT (secondStarts.front(), wrap - 512);
    EXPECT_LE (secondStarts.front(), wrap);
    EXPECT_TRUE (logContains ("GEN SYNC: loop-end switch, start from beginning"));
}

TEST (ProcessorSync, DawSyncStopsEverythingWhenTheHostStopsAndRestartsAtItsStart)
{
    SyncFixture f (0.0);
    f.processor.setSyncToDawEnabled (true);
    f.armAndRequest (fourQuarterNotes(), 120.0, 2.0, "synced");
    f.driver.runUntilPpq (3.0);
    ASSERT_TRUE (f.processor.getGenerationEngine().isPlaying.load());

    f.driver.playHead().setPlaying (false);
    const auto stopped = f.driver.run (3);
    flushLog();

    EXPECT_FALSE (f.processor.getGenerationEngine().isPlaying.load());
    EXPECT_EQ (countAllNotesOff (stopped), 16);
    const auto messages = logMessages();
    EXPECT_EQ (std::count (messages.begin(), messages.end(), juce::String ("GEN STOPPED (DAW stopped)")), 1);

    f.driver.playHead().setPpqPosition (2.0);
    f.driver.playHead().setPlaying (true);
    const auto restartedAt = f.driver.getSamplesProcessed();
    const auto restarted = noteOnsOf (f.driver.runUntilPpq (6.5));

    // Armed again by the host's start, it enters at the first bar line (beat 4), where its
    // first note sounds.
    ASSERT_FALSE (restarted.empty());
    EXPECT_EQ (restarted.front(), (std::pair<juce::int64, int> { restartedAt + sampleOfPpq (4.0, 2.0), 60 }));
}

TEST (ProcessorSync, DawSyncRewindsWhenTheHostJumpsBackMoreThanABeat)
{
    SyncFixture f (0.0);
    f.processor.setSyncToDawEnabled (true);
    f.armAndRequest (fourQuarterNotes(), 120.0, 2.0, "rewound");
    f.driver.runUntilPpq (10.0);

    f.driver.playHead().setPpqPosition (f.driver.playHead().getPpqPosition() - 1.0);
    f.driver.processBlock();
    flushLog();
    EXPECT_FALSE (logContains ("GEN LOOP RESET"));

    f.driver.playHead().setPpqPosition (f.driver.playHead().getPpqPosition() - 1.5);
    f.driver.processBlock();
    flushLog();
    EXPECT_TRUE (logContains ("GEN LOOP RESET"));
    EXPECT_LT (f.processor.getGenerationEngine().currentSamplePosition.load(), 1024);
}

TEST (ProcessorSync, MasterPhraseStartsAtOnceWhileTheHostIsStopped)
{
    SyncFixture f (0.0);
    f.driver.playHead().setPlaying (false);

    f.processor.requestAlignedPlayback (fourQuarterNotes(), 2.0, 123.0);
    const auto notes = noteOnsOf (f.driver.run (2));
    flushLog();

    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front(), (std::pair<juce::int64, int> { 0, 60 }));
    EXPECT_TRUE (logContains ("IMMEDIATE START (DAW stopped): loop=0.00s-2.00s"));
    EXPECT_TRUE (f.processor.isMasterWaitingForBarResync());

    // The host starts on a bar line: the phrase goes back to its start with it.
    f.driver.playHead().setPlaying (true);
    f.driver.processBlock();
    EXPECT_FALSE (f.processor.isMasterWaitingForBarResync());
    EXPECT_EQ (f.processor.getMasterEngine().currentSamplePosition.load(), 512);
}

// The master panel's loop changes while the phrase plays: the next block, not the caller,
// restarts the engine on the new loop, at the place the phrase had reached.
TEST (ProcessorSync, AChangedLoopRestartsThePlayingPhraseInTheNextBlockWhereItWas)
{
    SyncFixture f (0.0);
    f.driver.playHead().setPlaying (false);
    f.processor.requestAlignedPlayback (fourQuarterNotes(), 2.0);
    f.driver.run (20);
    const auto reached = f.processor.getMasterEngine().currentSamplePosition.load();

    juce::MidiBuffer changed;
    changed.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
    changed.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 22050);
    changed.addEvent (juce::MidiMessage::noteOff (1, 72), 30000);
    f.processor.restartMasterPhraseOnLoop (changed, 2.0);
    EXPECT_EQ (f.processor.getMasterEngine().currentSamplePosition.load(), reached) << "the message thread moved the engine";

    const auto start = f.driver.getSamplesProcessed();
    const auto notes = noteOnsOf (f.driver.run (40));

    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front().second, 72) << "the loop's start had already passed";
    EXPECT_EQ (notes.front().first, start + (22050 - reached));
}

// The panel changes the loop many times while no block runs: only the last change is heard,
// also when more changes came than the way to the audio thread holds.
TEST (ProcessorSync, OfManyLoopChangesBeforeABlockOnlyTheLastIsHeard)
{
    for (const int numChanges : { 2, 4, 5, 12 })
    {
        SyncFixture f (0.0);
        f.driver.playHead().setPlaying (false);
        f.processor.requestAlignedPlayback (fourQuarterNotes(), 2.0);
        f.driver.run (20);

        for (int i = 0; i < numChanges; ++i)
        {
            juce::MidiBuffer changed;
            changed.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), 22050);
            changed.addEvent (juce::MidiMessage::noteOff (1, 40 + i), 30000);
            f.processor.restartMasterPhraseOnLoop (changed, 2.0);
        }

        // The message thread's turn passes on what the full way in held back.
        f.driver.processBlock();
        ASSERT_TRUE (runMessageLoopForTimerTicks (50, 2)); // a tick or two of the 25 ms ticker

        const auto notes = noteOnsOf (f.driver.run (60));
        ASSERT_FALSE (notes.empty()) << numChanges;
        for (const auto& note : notes)
            EXPECT_EQ (note.second, 40 + numChanges - 1) << numChanges;
    }
}

TEST (ProcessorSync, ALoopChangeWhileThePhraseIsSilentStartsNothing)
{
    SyncFixture f (0.0);
    f.processor.restartMasterPhraseOnLoop (fourQuarterNotes(), 2.0);
    EXPECT_TRUE (noteOnsOf (f.driver.run (8)).empty());
    EXPECT_FALSE (f.processor.getMasterEngine().isPlaying.load());
}

TEST (ProcessorSync, MasterPhraseWaitsForTheBarLineWhileTheHostPlays)
{
    SyncFixture f (0.2);
    f.processor.requestAlignedPlayback (fourQuarterNotes(), 2.0);

    const auto notes = noteOnsOf (f.driver.runUntilPpq (5.0));
    flushLog();

    ASSERT_FALSE (notes.empty());
    const auto barLine = sampleOfPpq (4.0, 0.2);
    EXPECT_GE (notes.front().first, barLine);
    EXPECT_LT (notes.front().first, barLine + 512);
    EXPECT_TRUE (logContains ("ALIGNED START: DAW bar=1.00 beat=0.0"));
    EXPECT_EQ (OrvantisAudioProcessor::getLastSyncedTempo(), 120.0);
}

TEST (ProcessorSync, TakingOverFromTheHostOutputReleasesTheNotesThere)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    SyncFixture f (0.0);
    f.driver.playHead().setPlaying (false);
    f.armAndRequest (noteAt (40, 0, 80000), 120.0, 2.0, "to-host");
    f.driver.run (4);

    f.processor.armGenerationForSync (noteAt (41, 0, 80000), 120.0, 2.0, "to-receiver", receiver.slot());
    f.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    const auto takeover = f.driver.run (2);

    // The held note of the old run ends on the host output, not in the receiver.
    EXPECT_EQ (countAllNotesOff (takeover), 16);
    bool receiverGotNewNote = false;
    for (const auto& message : receiver.drain())
    {
        receiverGotNewNote = receiverGotNewNote || (message.isNoteOn() && message.getNoteNumber() == 41);
        EXPECT_FALSE (message.getNoteNumber() == 40 && message.isNoteOn());
    }
    EXPECT_TRUE (receiverGotNewNote);
}

TEST (ProcessorSync, TakingOverFromAReceiverAsksItForSilence)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    SyncFixture f (0.0);
    f.driver.playHead().setPlaying (false);
    f.armAndRequest (noteAt (40, 0, 80000), 120.0, 2.0, "to-receiver", receiver.slot());
    f.driver.run (4);
    receiver.takeAllNotesOffRequest();

    f.processor.armGenerationForSync (noteAt (41, 0, 80000), 120.0, 2.0, "to-host", -1);
    f.processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    const auto notes = noteOnsOf (f.driver.run (2));

    EXPECT_TRUE (receiver.takeAllNotesOffRequest());
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front().second, 41);
}

TEST (ProcessorSync, ArmedGenerationMadeAtAnotherRateIsConvertedBeforeItPlays)
{
    SyncFixture f (0.0);
    f.driver.playHead().setPlaying (false);

    juce::MidiBuffer at48k;
    at48k.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    at48k.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 24000); // half a second at 48 kHz
    at48k.addEvent (juce::MidiMessage::noteOff (1, 62), 36000);

    f.processor.armGenerationForSync (at48k, 120.0, 2.0, "restored", -1, 48000.0);
    f.processor.requestArmedStart();
    const auto notes = noteOnsOf (f.driver.run (50));

    ASSERT_GE (notes.size(), 2u);
    EXPECT_EQ (notes[1], (std::pair<juce::int64, int> { 22050, 62 }));
}

TEST (ProcessorSync, LiveModeSuppressesArmedStarts)
{
    SyncFixture f (0.0);
    f.processor.setLiveModeEnabled (true);
    f.armAndRequest (fourQuarterNotes(), 120.0, 2.0, "ignored");

    const auto notes = noteOnsOf (f.driver.run (10));
    flushLog();

    EXPECT_TRUE (notes.empty());
    EXPECT_FALSE (f.processor.isArmedStartRequested());
    EXPECT_TRUE (logContains ("LiveMode: suppressed stale pendingGenAlignedPlayback trigger"));
}

TEST (ProcessorSync, PlusMasterStartsTheArmedGenerationWithTheMasterPhrase)
{
    SyncFixture f (0.0);
    f.driver.playHead().setPlaying (false);
    f.processor.setPlayBothEnabled (true);
    f.processor.armGenerationForSync (noteAt (70, 0, 1000), 120.0, 2.0, "together", -1);

    f.processor.requestAlignedPlayback (noteAt (50, 0, 1000), 2.0);
    const auto notes = noteOnsOf (f.driver.run (2));
    flushLog();

    auto sorted = notes;
    std::sort (sorted.begin(), sorted.end());
    EXPECT_EQ (sorted, (std::vector<std::pair<juce::int64, int>> { { 0, 50 }, { 0, 70 } }));
    EXPECT_TRUE (logContains ("GEN SYNC: follow Master at 0.00s"));
}

// With auto-record and DAW-Sync on (both as a fresh window sets them), the host's start begins an
// auto-recording; a part that the host's stop stopped still comes back with it, wherever it plays,
// and a pass in which the host brought no notes still gives back the take it replaced.
TEST (ProcessorSync, APartStoppedByTheHostComesBackWithTheNextStartWhileAutoRecordIsOn)
{
    struct Case
    {
        const char* name;
        bool toReceiver;
    };

    for (const auto& c : { Case { "routed to a receiver", true }, Case { "on the host output", false } })
    {
        SCOPED_TRACE (c.name);
        ReceiverTap receiver;
        ASSERT_GE (receiver.slot(), 0);
        const int slot = c.toReceiver ? receiver.slot() : -1;

        OrvantisAudioProcessor processor;
        processor.setSyncToDawEnabled (true);
        processor.setAutoRecordOnPlay (true);
        juce::MidiBuffer previousTake;
        previousTake.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 90), 0);
        previousTake.addEvent (juce::MidiMessage::noteOff (1, 48), 30000);
        processor.installMasterTake (previousTake, 97.0);

        BlockDriver driver (processor, rate, 512);
        auto& host = driver.playHead();
        const auto notesHeard = [&] (const std::vector<TimedMidiEvent>& hostOutput)
        {
            const auto atReceiver = receiver.drain();
            if (c.toReceiver)
                return (int) std::count_if (atReceiver.begin(), atReceiver.end(), [] (const auto& m) { return m.isNoteOn(); });
            return (int) noteOnsOf (hostOutput).size();
        };

        // The host starts (an auto-recording begins), the user presses the part's Play, the host stops.
        host.setPlaying (true);
        driver.processBlock();
        processor.armGenerationForSync (fourQuarterNotes(), 120.0, 2.0, "the-part", slot);
        processor.requestArmedStart();
        ASSERT_GT (notesHeard (driver.runUntilPpq (8.0)), 0);
        host.setPlaying (false);
        driver.processBlock();
        ASSERT_FALSE (processor.getGenerationEngine().isPlaying.load());
        notesHeard (driver.run (2));

        // The host starts again from the top: another auto-recording, and the part comes back.
        flushLog();
        const auto syncLinesBefore = logMessages().size();
        host.setPpqPosition (0.0);
        host.setPlaying (true);
        EXPECT_GT (notesHeard (driver.runUntilPpq (8.0)), 0) << "no generation notes arrived";
        EXPECT_EQ (processor.getRecordState(), RecordState::Recording);
        flushLog();
        const auto lines = logMessages();
        bool synced = false;
        for (int i = syncLinesBefore; i < lines.size(); ++i)
            synced = synced || lines[i].startsWith ("GEN SYNC");
        EXPECT_TRUE (synced) << "no GEN SYNC line";

        // The host brought no notes: its stop gives the previous take back, whatever the part played.
        host.setPlaying (false);
        driver.processBlock();
        EXPECT_EQ (noteOnPitchesOf (eventsOf (processor.copyMasterTake())), std::vector<int> { 48 });
        EXPECT_EQ (processor.getRecordingTempo(), 97.0);
    }
}

// With "+Master" as well, the master phrase the host's stop stopped comes back with the next
// start beside the auto-recording, as it does without auto-record.
TEST (ProcessorSync, WithPlusMasterTheMasterPhraseComesBackWithTheNextStartWhileAutoRecordIsOn)
{
    OrvantisAudioProcessor processor;
    processor.setSyncToDawEnabled (true);
    processor.setPlayBothEnabled (true);
    processor.setAutoRecordOnPlay (true);
    BlockDriver driver (processor, rate, 512);
    auto& host = driver.playHead();

    host.setPlaying (true);
    driver.processBlock();
    processor.requestAlignedPlayback (fourQuarterNotes(), 2.0);
    driver.runUntilPpq (8.0);
    ASSERT_TRUE (processor.getMasterEngine().isPlaying.load());
    host.setPlaying (false);
    driver.processBlock();
    ASSERT_FALSE (processor.getMasterEngine().isPlaying.load());
    driver.run (2);

    host.setPpqPosition (0.0);
    host.setPlaying (true);
    const auto heard = noteOnsOf (driver.runUntilPpq (8.0));
    flushLog();

    EXPECT_EQ (processor.getRecordState(), RecordState::Recording);
    EXPECT_TRUE (processor.getMasterEngine().isPlaying.load());
    EXPECT_FALSE (heard.empty()) << "the master phrase stayed silent";
    EXPECT_TRUE (logContains ("REC MIDI AUTO-START on DAW play (cached)"));
}

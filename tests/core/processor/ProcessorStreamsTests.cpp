/*
 * Drives a whole OrvantisAudioProcessor block by block and checks what reaches its two kinds of
 * output: the host's MIDI, addressed as slot -1, and a receiver slot read through ReceiverTap.
 * Parallel streams and live clips go in on the test's thread, BlockDriver then runs the audio
 * blocks, and the returned events carry absolute sample positions that can be compared with bar
 * lines. Log lines serve as a second witness for decisions that make no sound, so flushLog has to
 * run before logContains looks for them.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/MidiFixtures.h"
#include "HostSteps.h"
#include "ReceiverTap.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr double rate = 44100.0;

// Builds a clip at a fixed 120 BPM, which makes a beat 22050 samples and a four-beat bar 88200
// samples at 44.1 kHz; the bar arithmetic in the live tests depends on it. `position` counts
// samples at the clip's own rate. The default sampleRate of 0 is for notes already placed in the
// processor's samples, while a real rate asks for conversion.
OrvantisAudioProcessor::LiveClipState clip (const juce::String& id, int note, double loopSeconds, int slot, double sampleRate = 0.0, int position = 0)
{
    OrvantisAudioProcessor::LiveClipState state;
    state.generationId = id;
    state.midi = noteAt (note, position);
    state.tempo = 120.0;
    state.loopLengthSeconds = loopSeconds;
    state.slot = slot;
    state.sampleRate = sampleRate;
    return state;
}
} // namespace

// Streams 60 and 62 both name the host output, so only the later one may sound there, while 61 has
// the receiver to itself. The log still counts three streams, since it reports what was handed in
// and not how many engines ended up playing.
TEST (ProcessorStreams, OneEnginePerDestinationTheLaterStreamWinning)
{
    // Declared before the processor so that it is destroyed after it, and the slot outlives the
    // engine that writes to it. The slot check matters too: a result of -1 would send the
    // receiver's stream to the host output and change what the test measures.
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.playGenerationsParallel ({ { noteAt (60, 0), -1 }, { noteAt (61, 0), receiver.slot() }, { noteAt (62, 0), -1 } }, 120.0, 2.0);

    const auto host = noteOnPitchesOf (driver.run (4));
    flushLog();

    EXPECT_EQ (host, std::vector<int> { 62 });
    const auto toReceiver = receiver.drain();
    ASSERT_FALSE (toReceiver.empty());
    EXPECT_EQ (toReceiver.front().getNoteNumber(), 61);
    EXPECT_TRUE (logContains ("Started parallel playback with 3 streams"));
}

// With a window of 0 the loop length comes from the buffer itself. The note's 1000-sample length
// sets the period, so onsets are expected 1000 samples apart, and ten blocks (5120 samples) leave
// room for more than the three required.
TEST (ProcessorStreams, WindowOfZeroLoopsEachWholeBuffer)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.playGenerationsParallel ({ { noteAt (60, 0, 1000), -1 } }, 120.0, 0.0);

    const auto notes = noteOnsOf (driver.run (10));
    ASSERT_GE (notes.size(), 3u);
    EXPECT_EQ (notes[1].first - notes[0].first, 1000);
}

TEST (ProcessorStreams, StopAllSilencesReceiversAndTheHostStreamsNotes)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    // Notes of 80000 samples are still held after three blocks (1536 samples), so the stop has
    // something to silence on both outputs.
    processor.playGenerationsParallel ({ { noteAt (60, 0, 80000), -1 }, { noteAt (61, 0, 80000), receiver.slot() } }, 120.0, 2.0);
    driver.run (3);
    // Empties the tap of the note that started before the stop; otherwise the check for an empty
    // drain afterwards would see it.
    receiver.drain();

    processor.stopAllParallelPlayback();
    const auto after = driver.run (3);

    EXPECT_TRUE (receiver.takeAllNotesOffRequest());
    EXPECT_TRUE (receiver.drain().empty());

    // The held host note ends on the host output, once.
    EXPECT_EQ (countAllNotesOff (after), 16);
    EXPECT_TRUE (noteOnPitchesOf (after).empty());
}

// The first note is held far beyond the three blocks played, so replacing the group must release
// it. The 16 messages are one for each MIDI channel; more are accepted here, unlike in the stop
// test, because only the release and the new pitch matter.
TEST (ProcessorStreams, ReplacingTheStreamsReleasesTheOldHostNotes)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.playGenerationsParallel ({ { noteAt (60, 0, 80000), -1 } }, 120.0, 2.0);
    driver.run (3);

    processor.playGenerationsParallel ({ { noteAt (64, 0, 80000), -1 } }, 120.0, 2.0);
    const auto after = driver.run (2);

    EXPECT_GE (countAllNotesOff (after), 16);
    EXPECT_EQ (noteOnPitchesOf (after), std::vector<int> { 64 });
}

// A group starts at a block boundary and not on the bar's own sample. From beat 1, block 130
// begins at 1 + 130 * 512 / 22050 = 4.019, while block 129 still begins before beat 4. The note's
// offset of 30000 is then counted from the start of block 130.
TEST (ProcessorStreams, DawSyncGroupStartsOnTheNextBarLine)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    playFromBeatOne (processor, driver);

    processor.setSyncToDawEnabled (true);
    processor.armParallelGroupForSync ({ { noteAt (60, 30000), -1 } }, 120.0, 2.0);

    const auto notes = noteOnsOf (driver.runUntilPpq (6.0));
    flushLog();

    ASSERT_FALSE (notes.empty());
    // Beat 4 falls in block 130 (beat 4.019); the group starts from its beginning there.
    EXPECT_EQ (notes.front().first, 130 * 512 + 30000);
    EXPECT_TRUE (logContains ("PARALLEL ALIGNED START"));
}

TEST (ProcessorStreams, LiveClipWaitsForTheNextBarWithDawSync)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);
    processor.setLiveClip (clip ("live-a", 60, 2.0, -1));
    flushLog();

    EXPECT_TRUE (logContains ("LiveMode: slot -1 queued for next bar (DAW Sync)"));
    // A queued clip reports progress 0 and counts as playing, which sets it apart from a clip that
    // is gone, whose progress is -1.
    EXPECT_EQ (processor.getLiveProgressForGenId ("live-a"), 0.0f);
    EXPECT_TRUE (processor.isLiveClipPlaying ("live-a"));

    const auto before = noteOnsOf (driver.runUntilPpq (3.9));
    EXPECT_TRUE (before.empty());

    const auto after = noteOnsOf (driver.runUntilPpq (4.5));
    flushLog();
    ASSERT_FALSE (after.empty());
    EXPECT_TRUE (logContains ("LiveMode: slot -1 rebuilt with 1 clips, window=2.00s tempo=120.0 preservedPos=0"));
    EXPECT_GE (processor.getLiveProgressForGenId ("live-a"), 0.0f);
}

TEST (ProcessorStreams, LiveClipJoinsThePhaseOfTheSlotAlreadyPlaying)
{
    OrvantisAudioProcessor processor;
    // Blocks of 500 samples keep the arithmetic round: 60 blocks put the first slot at sample
    // 30000, and its next bar at 88200 is 58200 samples away, or 1.320 s.
    BlockDriver driver (processor, rate, 500);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("host-clip", 60, 4.0, -1));
    driver.run (60);   // the host slot's engine is now at sample 30000

    processor.setLiveClip (clip ("slot-one", 61, 2.0, 1));
    flushLog();
    EXPECT_TRUE (logContains ("LiveMode: slot 1 phase-align queued, defer 1.320s"));

    // 58200 samples later, at the other stream's next bar, the slot is built.
    driver.run (116);
    flushLog();
    EXPECT_FALSE (logContains ("LiveMode: slot 1 rebuilt"));
    driver.run (1);
    flushLog();
    EXPECT_TRUE (logContains ("LiveMode: slot 1 rebuilt with 1 clips"));
}

TEST (ProcessorStreams, SecondClipRebuildsAPlayingSlotAndKeepsItsPhase)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("first", 60, 2.0, -1));
    driver.run (10);

    // The rebuild happens while the slot plays, so the position reached, 10 * 512 = 5120, has to
    // carry over. Starting from 0 would make the first clip jump back.
    processor.setLiveClip (clip ("second", 64, 1.0, -1, 0.0, 100));
    flushLog();
    EXPECT_TRUE (logContains ("LiveMode: slot -1 rebuilt with 2 clips, window=2.00s tempo=120.0 preservedPos=5120"));

    // The one-second clip sounds twice in the two-second window.
    const auto notes = noteOnsOf (driver.run (400));
    int second = 0;
    for (const auto& [sample, note] : notes)
        second += note == 64 ? 1 : 0;
    EXPECT_GE (second, 4);
}

TEST (ProcessorStreams, RemovingTheLastClipOfASlotStopsIt)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("gone", 60, 2.0, receiver.slot()));
    driver.run (4);
    // Takes any request left over from the start of playback, so that the one checked below can
    // come only from the removal.
    receiver.takeAllNotesOffRequest();

    processor.removeLiveClip ("gone");
    flushLog();

    EXPECT_TRUE (logContains ("LiveMode: slot " + juce::String (receiver.slot()) + " emptied, engine stopped"));
    EXPECT_TRUE (receiver.takeAllNotesOffRequest());
    EXPECT_FALSE (processor.isLiveClipPlaying ("gone"));
    EXPECT_EQ (processor.getLiveProgressForGenId ("gone"), -1.0f);
}

// The note lies at 24000 samples at 48 kHz, half a second in, and must sound at 22050 at 44.1 kHz.
// Left unconverted it would come 1950 samples late.
TEST (ProcessorStreams, LiveClipMadeAtAnotherRateIsConverted)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("restored", 60, 2.0, -1, 48000.0, 24000));

    const auto notes = noteOnsOf (driver.run (50));
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front(), (std::pair<juce::int64, int> { 22050, 60 }));
}

// Switching live mode on when it is already on must leave the armed generation alone. A real off
// and on does clear it, though the test does not tell which of the two switches does so.
TEST (ProcessorStreams, SwitchingLiveModeOnTwiceChangesNothingTheSecondTime)
{
    OrvantisAudioProcessor processor;
    processor.setLiveModeEnabled (true);
    processor.armGenerationForSync (noteAt (60, 0), 120.0, 2.0, "kept", -1);

    processor.setLiveModeEnabled (true);
    EXPECT_EQ (processor.getArmedGenerationId(), "kept");

    processor.setLiveModeEnabled (false);
    processor.setLiveModeEnabled (true);
    EXPECT_TRUE (processor.getArmedGenerationId().isEmpty());
}

// The reported time is that of the start of the last block, hence the position less 512, and it is
// scaled by 60 / 120 because the clip is stretched to the host's tempo. The 200 blocks make 102400
// samples, well short of the 352800 that the stretched four-second loop lasts, so no wrap disturbs
// the formula. Before playback, -1 stands for no time at all.
TEST (ProcessorStreams, PlaybackTimeRunsOnTheClipsOwnTimeline)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    driver.playHead().setTempo (60.0);
    EXPECT_EQ (processor.getCurrentPlaybackTimeSeconds(), -1.0);

    processor.armGenerationForSync (noteAt (60, 0, 100000), 120.0, 4.0, "slow", -1);
    processor.requestArmedStart();
    driver.run (200);

    // Made at 120 BPM under a 60 BPM host: twice as many host samples per second of the clip.
    const auto position = processor.getGenerationEngine().currentSamplePosition.load();
    EXPECT_NEAR (processor.getCurrentPlaybackTimeSeconds(), (double) (position - 512) / rate / 2.0, 1e-9);
    EXPECT_NEAR (processor.getParallelPlaybackProgress(), -1.0f, 1e-6);
}

// The result is not a raw count of blocks. After ten blocks, a receiver that has consumed up to 9
// reads 1, one that stopped at 3 reads 2 although it is seven behind, and one that is level reads
// 0. The host output has no receiver to wait for and reads 0.
TEST (ProcessorStreams, ReceiverLagShowsInTheBlocksBehind)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    driver.run (10);

    EXPECT_EQ (processor.blocksBehindForSlot (-1), 0);
    EXPECT_EQ (processor.blocksBehindForSlot (receiver.slot()), 1);   // never consumed
    receiver.markConsumed (9);
    EXPECT_EQ (processor.blocksBehindForSlot (receiver.slot()), 1);
    receiver.markConsumed (3);
    EXPECT_EQ (processor.blocksBehindForSlot (receiver.slot()), 2);
    receiver.markConsumed (10);
    EXPECT_EQ (processor.blocksBehindForSlot (receiver.slot()), 0);
}

// The group must survive the host's stop and start again by itself, without being armed a second
// time. From beat 2 the bar at beat 4 is 44100 samples away; 86 blocks make 44032, so block 87 is
// the first to begin beyond it.
TEST (ProcessorStreams, DawSyncGroupStartsAgainOnTheBarAfterTheHostPlaysAgain)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    playFromBeatOne (processor, driver);

    processor.setSyncToDawEnabled (true);
    processor.armParallelGroupForSync ({ { noteAt (60, 1000), -1 } }, 120.0, 2.0);
    ASSERT_FALSE (noteOnsOf (driver.runUntilPpq (5.0)).empty());

    driver.playHead().setPlaying (false);
    driver.run (3);
    EXPECT_EQ (processor.getParallelPlaybackProgress(), -1.0f);

    // The message thread gets its turn between the stop and the restart, as in a host: a few
    // ticks of the processor's 25 ms ticker.
    ASSERT_TRUE (runMessageLoopForTimerTicks (50, 3));

    driver.playHead().setPpqPosition (2.0);
    driver.playHead().setPlaying (true);
    const auto restartedAt = driver.getSamplesProcessed();
    const auto notes = noteOnsOf (driver.runUntilPpq (5.0));

    // Beat 4 falls in block 87 after the restart (beat 4.002); the group starts there again.
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front(), (std::pair<juce::int64, int> { restartedAt + 87 * 512 + 1000, 60 }));
}

// The single generation takes the place of the group armed before it. Both would put their note at
// offset 1000, so only the pitch tells them apart, and a progress of -1 confirms that no group is
// running.
TEST (ProcessorStreams, ArmingAGenerationAfterAGroupStartsOnlyTheGeneration)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    playFromBeatOne (processor, driver);

    processor.armParallelGroupForSync ({ { noteAt (60, 1000), -1 } }, 120.0, 2.0);
    processor.armGenerationForSync (noteAt (72, 1000), 120.0, 2.0, "single", -1);
    processor.requestArmedStart();

    const auto notes = noteOnsOf (driver.runUntilPpq (6.0));
    ASSERT_FALSE (notes.empty());
    for (const auto& [sample, note] : notes)
        EXPECT_EQ (note, 72) << "at " << sample;
    EXPECT_EQ (processor.getParallelPlaybackProgress(), -1.0f);
}

TEST (ProcessorStreams, QueuedLiveRebuildPlaysTheClipAsItIsAtTheBar)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);
    processor.setLiveClip (clip ("live-a", 60, 2.0, -1));
    driver.runUntilPpq (2.0);

    // Replaced while it waits: the bar brings the new notes, not the ones first queued.
    processor.setLiveClip (clip ("live-a", 67, 2.0, -1));
    const auto notes = noteOnsOf (driver.runUntilPpq (6.0));
    flushLog();

    ASSERT_FALSE (notes.empty());
    for (const auto& [sample, note] : notes)
        EXPECT_EQ (note, 67) << "at " << sample;
    EXPECT_TRUE (logContains ("LiveMode: slot -1 rebuilt with 1 clips, window=2.00s tempo=120.0 preservedPos=0"));
}

// Removing the clip has to cancel the rebuild already queued for beat 4. The run to beat 6 passes
// that bar, so a leftover rebuild would show both in the receiver and in the log.
TEST (ProcessorStreams, LiveClipRemovedBeforeItsBarNeverSounds)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);
    processor.setLiveClip (clip ("brief", 60, 2.0, receiver.slot()));
    driver.runUntilPpq (2.0);
    processor.removeLiveClip ("brief");

    driver.runUntilPpq (6.0);
    flushLog();

    for (const auto& message : receiver.drain())
        EXPECT_FALSE (message.isNoteOn()) << message.getDescription();
    EXPECT_FALSE (logContains ("LiveMode: slot " + juce::String (receiver.slot()) + " rebuilt"));
    EXPECT_EQ (processor.getLiveProgressForGenId ("brief"), -1.0f);
}

TEST (ProcessorStreams, DawSyncGroupArmedBeforeARateChangeStartsAtTheNewRate)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    playFromBeatOne (processor, driver);

    processor.setSyncToDawEnabled (true);
    processor.armParallelGroupForSync ({ { noteAt (60, 30000), -1 } }, 120.0, 2.0);
    // Only the processor hears of the new rate; the driver's play head keeps its pace, so the bar
    // stays at block 130. The note's offset becomes 30000 * 48000 / 44100 = 32653.
    processor.prepareToPlay (48000.0, 512);

    const auto notes = noteOnsOf (driver.runUntilPpq (6.0));

    // The bar still falls in block 130; the note, armed at 44.1 kHz, keeps its time in seconds.
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front().first, 130 * 512 + 32653);
}

TEST (ProcessorStreams, SlotWhoseClipHadNoNotesPlaysAClipQueuedLater)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);
    auto silent = clip ("silent", 60, 2.0, -1);
    silent.midi.clear();
    processor.setLiveClip (silent);
    // Running to beat 4.5 takes the silent clip past its own bar, so its slot has been through a
    // rebuild before the next clip arrives.
    EXPECT_TRUE (noteOnsOf (driver.runUntilPpq (4.5)).empty());

    // The slot's engine stands idle, so the new clip waits for the next bar (beat 8, in block
    // 302) and starts there from its beginning.
    processor.setLiveClip (clip ("heard", 64, 2.0, -1));
    const auto notes = noteOnsOf (driver.runUntilPpq (9.0));
    flushLog();

    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front(), (std::pair<juce::int64, int> { 302 * 512, 64 }));
    // The silent clip still belongs to the slot and is counted, hence two clips. The position is 0
    // because an idle engine has no phase to keep.
    EXPECT_TRUE (logContains ("LiveMode: slot -1 rebuilt with 2 clips, window=2.00s tempo=120.0 preservedPos=0"));
    EXPECT_GT (processor.getLiveProgressForGenId ("heard"), 0.0f);
}

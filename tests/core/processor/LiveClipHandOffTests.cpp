#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "HostSteps.h"
#include "ReceiverTap.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace orvantis::test;

// Live clip rebuilds as they travel between the message thread and the audio thread: what the
// user hears and sees while an order is on its way, and what becomes of the orders.

namespace
{
constexpr double rate = 44100.0;

OrvantisAudioProcessor::LiveClipState clip (const juce::String& id, int note, int slot, double loopSeconds = 2.0)
{
    OrvantisAudioProcessor::LiveClipState state;
    state.generationId = id;
    state.midi = noteAt (note, 0);
    state.tempo = 120.0;
    state.loopLengthSeconds = loopSeconds;
    state.slot = slot;
    return state;
}

std::set<int> pitchesOf (const std::vector<TimedMidiEvent>& events)
{
    const auto pitches = noteOnPitchesOf (events);
    return { pitches.begin(), pitches.end() };
}

std::set<int> pitchesOf (const std::vector<juce::MidiMessage>& messages)
{
    std::set<int> pitches;
    for (const auto& message : messages)
        if (message.isNoteOn())
            pitches.insert (message.getNoteNumber());
    return pitches;
}

/** Gives the message thread its turns until every order made so far is destroyed. */
bool waitForOrdersDestroyed (const OrvantisAudioProcessor& processor)
{
    return runMessageLoopUntil ([&] { return processor.getLiveRebuildCounts().alive() == 0; });
}
} // namespace

TEST (LiveClipHandOff, ChangesBetweenTwoBlocksEndInTheNewestMixAtTheBar)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);

    // Three changes of one slot before the next block: each queues an order of its own.
    processor.setLiveClip (clip ("a", 60, -1));
    processor.setLiveClip (clip ("a", 67, -1));
    processor.setLiveClip (clip ("b", 72, -1));

    const auto notes = driver.runUntilPpq (6.0);
    flushLog();

    EXPECT_EQ (pitchesOf (notes), (std::set<int> { 67, 72 }));
    EXPECT_TRUE (logContains ("LiveMode: slot -1 rebuilt with 2 clips, window=2.00s tempo=120.0 preservedPos=0"));
    EXPECT_FALSE (logContains ("LiveMode: slot -1 rebuilt with 1 clips"));
}

TEST (LiveClipHandOff, ChangesBetweenTwoBlocksEndInTheNewestMixInPhase)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("host", 48, -1, 4.0));
    driver.run (10);

    // The receiver's slot waits for the host slot's bar; a change while it waits replaces it.
    processor.setLiveClip (clip ("r", 60, receiver.slot()));
    driver.run (3);
    processor.setLiveClip (clip ("r", 62, receiver.slot()));
    processor.setLiveClip (clip ("r", 64, receiver.slot()));

    driver.run (200);   // one bar is 88200 samples, 173 blocks
    EXPECT_EQ (pitchesOf (receiver.drain()), (std::set<int> { 64 }));
}

// The order still in the queue, and the order already waiting on the audio thread.
class LeavingLiveModeWithARebuildOnItsWay : public ::testing::TestWithParam<int>
{
};

TEST_P (LeavingLiveModeWithARebuildOnItsWay, LeavesNothingPlayingAndNoOrderAlive)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);

    processor.setLiveClip (clip ("late", 60, -1));
    driver.run (GetParam());
    processor.setLiveModeEnabled (false);

    const auto notes = driver.runUntilPpq (9.0);
    flushLog();

    EXPECT_TRUE (noteOnsOf (notes).empty());
    EXPECT_FALSE (logContains ("LiveMode: slot -1 rebuilt"));
    EXPECT_EQ (processor.getParallelPlaybackProgress(), -1.0f);
    EXPECT_EQ (processor.getNumLiveClips(), 0);

    EXPECT_TRUE (waitForOrdersDestroyed (processor));
    const auto counts = processor.getLiveRebuildCounts();
    EXPECT_EQ (counts.made, 1);
    EXPECT_EQ (counts.destroyedElsewhere, 0);
}

INSTANTIATE_TEST_SUITE_P (LiveClipHandOff, LeavingLiveModeWithARebuildOnItsWay, ::testing::Values (0, 3));

TEST (LiveClipHandOff, AFullQueueDelaysTheNewestRebuildButDoesNotLoseIt)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);

    // More changes than the queue holds, with no block and no turn of the message thread between.
    const int changes = LiveClipScheduler::orderRoom + 6;
    for (int i = 0; i < changes; ++i)
        processor.setLiveClip (clip ("a", 30 + i, -1));
    const int newest = 30 + changes - 1;

    // Every order that fit is older than the newest: the first bar plays none of them.
    EXPECT_TRUE (noteOnsOf (driver.runUntilPpq (4.5)).empty());
    EXPECT_EQ (processor.getLiveProgressForGenId ("a"), 0.0f);

    // The message thread's turn sends the newest, which the next bar plays.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor.getLiveRebuildCounts().destroyedOnMessageThread >= LiveClipScheduler::orderRoom; }));
    EXPECT_EQ (processor.getLiveProgressForGenId ("a"), 0.0f);

    const auto notes = driver.runUntilPpq (8.5);
    EXPECT_EQ (pitchesOf (notes), (std::set<int> { newest }));
    EXPECT_GT (processor.getLiveProgressForGenId ("a"), 0.0f);

    EXPECT_TRUE (waitForOrdersDestroyed (processor));
    EXPECT_EQ (processor.getLiveRebuildCounts().made, changes);
    EXPECT_EQ (processor.getLiveRebuildCounts().destroyedElsewhere, 0);
}

TEST (LiveClipHandOff, ProgressReadsZeroWhileTheOrderWaitsInPhaseAndTheClipsOnceServed)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor, rate, 500);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("host", 48, -1, 4.0));
    driver.run (60);   // the host slot's engine is now at sample 30000

    // Due 58200 samples later, at the host slot's next bar: block 117 from here.
    processor.setLiveClip (clip ("slot-one", 61, 1));
    EXPECT_EQ (processor.getLiveProgressForGenId ("slot-one"), 0.0f);
    driver.run (116);
    EXPECT_EQ (processor.getLiveProgressForGenId ("slot-one"), 0.0f);

    driver.run (4);
    const auto progress = processor.getLiveProgressForGenId ("slot-one");
    EXPECT_GT (progress, 0.0f);
    EXPECT_LT (progress, 0.1f);
}

TEST (LiveClipHandOff, ProgressReadsZeroWhileARebuildDueAtAnotherRateIsBuiltAgain)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    startLiveModeWithDawSync (processor, driver);
    processor.setLiveClip (clip ("a", 60, -1));
    processor.prepareToPlay (48000.0, 512);

    // Due at the bar but made for 44.1 kHz: it waits for the message thread, still queued.
    EXPECT_TRUE (noteOnsOf (driver.runUntilPpq (4.5)).empty());
    EXPECT_EQ (processor.getLiveProgressForGenId ("a"), 0.0f);

    // The turn that destroys the stale order builds the rebuild again and applies it.
    ASSERT_TRUE (waitForOrdersDestroyed (processor));
    const auto notes = driver.run (4);
    EXPECT_EQ (pitchesOf (notes), (std::set<int> { 60 }));
    EXPECT_GT (processor.getLiveProgressForGenId ("a"), 0.0f);
}

TEST (LiveClipHandOff, AChangeAfterARateChangeRebuildsThePlayingSlotAtTheNewRate)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("a", 60, -1));
    driver.run (4);

    // The slot's engine was made for 44.1 kHz; the second clip's note lies past 88200 samples.
    processor.prepareToPlay (48000.0, 512);
    auto late = clip ("b", 64, -1);
    late.midi.clear();
    late.midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 91200);
    late.midi.addEvent (juce::MidiMessage::noteOff (1, 64), 92000);
    processor.setLiveClip (late);

    std::vector<juce::int64> first, second;
    for (const auto& [sample, note] : noteOnsOf (driver.run (500)))
        (note == 60 ? first : second).push_back (sample);

    // Two seconds at 48 kHz: the loop is 96000 samples and the late note is heard in each pass.
    ASSERT_GE (first.size(), 2u);
    EXPECT_EQ (first[1] - first[0], 96000);
    ASSERT_FALSE (second.empty());
    EXPECT_EQ (second.front() - first.front(), 91200);
}

TEST (LiveClipHandOff, AStopOnTheAudioThreadClearsTheClipsBeforeTheNextChange)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setAutoRecordOnPlay (true);
    processor.setLiveModeEnabled (true);
    processor.setLiveClip (clip ("a", 60, -1));
    ASSERT_FALSE (noteOnsOf (driver.run (4)).empty());

    // The host's start begins a recording, which stops all playback from inside the block.
    driver.playHead().setPlaying (true);
    driver.processBlock();
    ASSERT_EQ (processor.getLastRecordState(), RecordState::Recording);

    EXPECT_FALSE (processor.isLiveClipPlaying ("a"));
    EXPECT_EQ (processor.getNumLiveClips(), 0);
    EXPECT_FALSE (processor.getLiveClip ("a").has_value());
    EXPECT_EQ (processor.getLiveProgressForGenId ("a"), -1.0f);
    EXPECT_TRUE (noteOnsOf (driver.run (20)).empty());

    // The next change comes after the clear, not before it.
    driver.playHead().setPlaying (false);
    driver.processBlock();
    processor.setLiveClip (clip ("b", 64, -1));
    EXPECT_TRUE (processor.isLiveClipPlaying ("b"));
    EXPECT_EQ (processor.getNumLiveClips(), 1);
    EXPECT_EQ (pitchesOf (driver.run (4)), (std::set<int> { 64 }));
}

// The host's audio thread runs blocks while the message thread changes clips as fast as it can
// and takes its turns: every order ends on the message thread, none is left alive.
TEST (LiveClipHandOff, OrdersAreDestroyedOnTheMessageThreadWhileBlocksRun)
{
    ReceiverTap receiver;
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setAutoRecordOnPlay (false);
    driver.playHead().setPlaying (true);
    processor.setLiveModeEnabled (true);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        while (running.load())
        {
            driver.processBlock();
            ++blocks;
        }
    });

    juce::Random random (11);
    const auto deadline = juce::Time::getMillisecondCounter() + 1200;
    for (int round = 0; juce::Time::getMillisecondCounter() < deadline; ++round)
    {
        const auto id = "clip" + juce::String (random.nextInt (4));
        const int slot = random.nextBool() ? -1 : receiver.slot();

        switch (round % 8)
        {
            case 0:  processor.setSyncToDawEnabled (random.nextBool()); break;
            case 5:  processor.removeLiveClip (id); break;
            case 7:  if (random.nextInt (4) == 0) processor.stopPlayback(); break;
            default: processor.setLiveClip (clip (id, 40 + random.nextInt (40), slot, 1.0 + random.nextInt (3))); break;
        }

        juce::ignoreUnused (processor.getLiveProgressForGenId (id), processor.getLivePlaybackTimeForGenId (id),
                            processor.isLiveClipPlaying (id), processor.getNumLiveClips());
        receiver.drain();

        if (round % 16 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    processor.setLiveModeEnabled (false);
    const auto settled = blocks.load();
    while (blocks.load() < settled + 10)
        juce::Thread::sleep (1);

    const bool destroyed = waitForOrdersDestroyed (processor);
    running = false;
    audio.join();

    const auto counts = processor.getLiveRebuildCounts();
    EXPECT_TRUE (destroyed);
    EXPECT_GT (counts.made, 100);
    EXPECT_EQ (counts.alive(), 0);
    EXPECT_EQ (counts.destroyedElsewhere, 0);
    EXPECT_EQ (processor.getParallelPlaybackProgress(), -1.0f);
}

#include "core/processor/ArmedGenerationStarter.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "HostSteps.h"
#include "ReceiverTap.h"

#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace orvantis::test;

// What the message thread arms reaches the audio thread as one whole hand-off, in order with the
// requests around it; these drive a real processor through its own calls and a fake host.

namespace
{
std::vector<int> noteOnPitches (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<int> pitches;
    for (const auto& message : messages)
        if (message.isNoteOn())
            pitches.push_back (message.getNoteNumber());
    return pitches;
}

void stoppedHost (OrvantisAudioProcessor& processor, BlockDriver& driver)
{
    processor.setAutoRecordOnPlay (false);
    driver.playHead().setPlaying (false);
    driver.processBlock();
}

/** Runs the message loop until the processor's message-thread ticker (every 25 ms) has had
    `ticks` turns. */
void giveTheMessageThreadATurn (int ticks = 3)
{
    ASSERT_TRUE (runMessageLoopForTimerTicks (50, ticks));
}
} // namespace

// Re-armed for another destination between two blocks before the bar: the bar starts the new
// arming with its own slot, never the old slot with the new notes or the other way round.
TEST (ProcessorArmedHandOff, ReArmingBeforeTheBarStartsTheNewArmingWhole)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    struct Case
    {
        int firstSlot, secondSlot;
    };

    for (const auto& c : { Case { receiver.slot(), -1 }, Case { -1, receiver.slot() } })
    {
        SCOPED_TRACE ("from slot " + std::to_string (c.firstSlot) + " to " + std::to_string (c.secondSlot));
        OrvantisAudioProcessor processor;
        BlockDriver driver (processor);
        playFromBeatOne (processor, driver);

        processor.armGenerationForSync (noteAt (50, 100), 120.0, 2.0, "first", c.firstSlot);
        processor.requestArmedStart();
        auto hostEvents = driver.run (20);

        processor.armGenerationForSync (noteAt (70, 100), 120.0, 1.0, "second", c.secondSlot);
        for (const auto& event : driver.runUntilPpq (6.0))
            hostEvents.push_back (event);

        const auto atReceiver = noteOnPitches (receiver.drain());
        const auto atHost = noteOnPitchesOf (hostEvents);
        const auto& heard = c.secondSlot < 0 ? atHost : atReceiver;
        const auto& silent = c.secondSlot < 0 ? atReceiver : atHost;

        ASSERT_FALSE (heard.empty());
        for (const auto pitch : heard)
            EXPECT_EQ (pitch, 70);
        EXPECT_TRUE (silent.empty());
        EXPECT_EQ (processor.getPlayingGenerationId(), "second");
    }
}

// Requests sent from the message thread between two blocks are served in the order they were
// made: a stop after an arming wins, an arming after a stop plays.
TEST (ProcessorArmedHandOff, RequestsBetweenTwoBlocksTakeEffectInTheirOrder)
{
    enum class Step { arm, start, stop, disarm };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool plays;
    };

    const std::vector<Case> cases {
        { "arm, start, stop", { Step::arm, Step::start, Step::stop }, false },
        { "stop, arm, start", { Step::stop, Step::arm, Step::start }, true },
        { "arm, start, disarm", { Step::arm, Step::start, Step::disarm }, false },
        { "disarm, arm, start", { Step::disarm, Step::arm, Step::start }, true },
        { "start, arm", { Step::start, Step::arm }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvantisAudioProcessor processor;
        BlockDriver driver (processor);
        stoppedHost (processor, driver);

        for (const auto step : c.steps)
        {
            switch (step)
            {
                case Step::arm:    processor.armGenerationForSync (noteAt (64, 10), 120.0, 2.0, "row", -1); break;
                case Step::start:  processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock); break;
                case Step::stop:   processor.stopPlayback(); break;
                case Step::disarm: processor.clearPendingGeneration(); break;
            }
        }

        // Asked for, as far as the message thread knows, until the block has taken the requests
        // (a disarm leaves the request as it was: the start then plays nothing).
        bool asked = false;
        for (const auto step : c.steps)
            asked = step == Step::start ? true : step == Step::stop ? false : asked;
        EXPECT_EQ (processor.isArmedStartRequested(), asked);

        const auto pitches = noteOnPitchesOf (driver.run (4));
        EXPECT_EQ (pitches.empty(), ! c.plays);
        if (c.plays)
        {
            EXPECT_EQ (pitches, std::vector<int> { 64 });
        }
        EXPECT_FALSE (processor.isArmedStartRequested());
    }
}

// More hand-offs than the way to the audio thread holds, sent before one block: the block takes
// what arrived and starts nothing older; the message thread's next turn sends the rest, and the
// block after starts the newest arming.
TEST (ProcessorArmedHandOff, AFullQueueDelaysTheStartWithoutLosingIt)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    stoppedHost (processor, driver);

    const int armings = ArmedGenerationStarter::queueSize + 10;
    for (int i = 0; i < armings; ++i)
        processor.armGenerationForSync (noteAt (20 + i % 60, 10), 120.0, 2.0, "take-" + juce::String (i), -1);
    processor.armGenerationForSync (noteAt (100, 10), 120.0, 2.0, "newest", -1);
    processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);

    EXPECT_TRUE (noteOnPitchesOf (driver.run (3)).empty());
    EXPECT_FALSE (processor.getGenerationEngine().isPlaying.load());
    EXPECT_TRUE (processor.isArmedStartRequested());

    giveTheMessageThreadATurn();

    const auto pitches = noteOnPitchesOf (driver.run (3));
    EXPECT_EQ (pitches, std::vector<int> { 100 });
    EXPECT_FALSE (processor.isArmedStartRequested());
    EXPECT_EQ (processor.getPlayingGenerationId(), "newest");
}

// A group's next engines are built by the message thread after each start. Played again before
// that happened, the group waits in the bar's block, asks, and starts in the first block after
// the message thread's turn, from its beginning.
TEST (ProcessorArmedHandOff, AGroupWithoutItsEnginesWaitsForThemAndThenStarts)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    playFromBeatOne (processor, driver);
    processor.setSyncToDawEnabled (true);
    processor.armParallelGroupForSync ({ { noteAt (60, 1000), -1 } }, 120.0, 2.0);
    ASSERT_FALSE (noteOnsOf (driver.runUntilPpq (5.0)).empty());

    driver.playHead().setPlaying (false);
    driver.run (3);

    // No turn of the message thread since the start: the engines for the next one are missing.
    driver.playHead().setPpqPosition (2.0);
    driver.playHead().setPlaying (true);
    EXPECT_TRUE (noteOnsOf (driver.runUntilPpq (6.0)).empty());
    EXPECT_EQ (processor.getParallelPlaybackProgress(), -1.0f);
    EXPECT_TRUE (processor.isArmedStartRequested());

    giveTheMessageThreadATurn();

    const auto startedAt = driver.getSamplesProcessed();
    const auto notes = noteOnsOf (driver.run (8));
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front(), (std::pair<juce::int64, int> { startedAt + 1000, 60 }));
    EXPECT_FALSE (processor.isArmedStartRequested());
}

// The message thread re-arms for the host output and for a receiver, each time asking for the
// next block, while the host's audio thread runs blocks: every note the host hears is one armed
// for the host, and every note the receiver gets is one armed for it.
TEST (ProcessorArmedHandOff, ReArmingWhileBlocksRunNeverMixesOneArmingsSlotWithAnothersNotes)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.setAutoRecordOnPlay (false);
    driver.playHead().setPlaying (true);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::set<int> heardAtHost;

    std::thread audio ([&]
    {
        while (running.load())
        {
            for (const auto metadata : driver.processBlock())
                if (metadata.getMessage().isNoteOn())
                    heardAtHost.insert (metadata.getMessage().getNoteNumber());
            ++blocks;
        }
    });

    std::set<int> heardAtReceiver;
    const auto collectReceiver = [&]
    {
        for (const auto pitch : noteOnPitches (receiver.drain()))
            heardAtReceiver.insert (pitch);
    };

    for (int round = 0; round < 600; ++round)
    {
        const bool toHost = round % 2 == 0;
        processor.armGenerationForSync (noteAt ((toHost ? 40 : 80) + round % 8, 0, 500), 120.0, 0.05,
                                        "round-" + juce::String (round), toHost ? -1 : receiver.slot());
        processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
        if (round % 50 == 0)
            giveTheMessageThreadATurn (1);

        collectReceiver();
        const auto seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }

    running = false;
    audio.join();
    collectReceiver();

    ASSERT_FALSE (heardAtHost.empty());
    ASSERT_FALSE (heardAtReceiver.empty());
    for (const auto pitch : heardAtHost)
        EXPECT_LT (pitch, 80) << "a receiver's note on the host output";
    for (const auto pitch : heardAtReceiver)
        EXPECT_GE (pitch, 80) << "a host note in the receiver's ring";
}

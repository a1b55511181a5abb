/*
 * Checks how playback engines are given up by one thread and destroyed by another. An engine
 * enters the set by install under the lock; removing or replacing it retires it, and
 * releaseRetired or the next makeEngine destroys it. One retired from slot -1, the host output,
 * with notes still open is kept until renderRetiredToHost has written their closing notes. The
 * bounded queue and the slot table are also tested by themselves.
 */
#include "core/engines/PlaybackEngine.h"
#include "core/processor/HandOffQueue.h"
#include "core/processor/StreamEngineSet.h"
#include "core/processor/StreamEngineTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Keeps live equal to the number of instances in existence, so a leak leaves it above 0 at the end
// of a test.
struct Counted
{
    explicit Counted (std::atomic<int>& liveCount) : live (liveCount) { ++live; }
    ~Counted() { --live; }
    std::atomic<int>& live;
};

juce::MidiBuffer heldNote()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 40000);
    return midi;
}

// Renders one block of 256 samples, so the note-on at 0 has gone out and the note-off at 40000 is
// still to come. Stopping the engine now leaves a note to close.
std::unique_ptr<PlaybackEngine> soundingEngine()
{
    auto engine = std::make_unique<PlaybackEngine>();
    engine->setSampleRate (48000.0);
    engine->play (heldNote(), 120.0, 120.0);
    juce::MidiBuffer out;
    engine->fillNextBlock (out, 256, 120.0);
    return engine;
}

TEST (HandOffQueue, AFullQueueLeavesTheObjectWithItsCallerUntilThereIsRoom)
{
    std::atomic<int> live { 0 };
    HandOffQueue<Counted> queue (2);

    auto first = std::make_unique<Counted> (live);
    auto second = std::make_unique<Counted> (live);
    auto third = std::make_unique<Counted> (live);

    EXPECT_TRUE (queue.push (first));
    EXPECT_TRUE (queue.push (second));
    // push takes the pointer by reference and empties it only on success, so a refused object
    // still belongs to the caller, who can try again.
    EXPECT_FALSE (queue.push (third));
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (live.load(), 3);

    EXPECT_EQ (queue.releaseAll(), 2);
    EXPECT_EQ (live.load(), 1);

    EXPECT_TRUE (queue.push (third));
    EXPECT_EQ (queue.releaseAll(), 1);
    EXPECT_EQ (live.load(), 0);
}

TEST (HandOffQueue, OneThreadPushesWhileAnotherFreesAndNothingIsLostOrFreedTwice)
{
    std::atomic<int> live { 0 };
    HandOffQueue<Counted> queue (8);
    constexpr int numObjects = 20000;
    std::atomic<bool> pushed { false };

    std::thread producer (
        [&]
        {
            for (int i = 0; i < numObjects; ++i)
            {
                auto object = std::make_unique<Counted> (live);
                // 20000 objects pass through 8 places, so the producer has to cope with a full
                // queue: it keeps the object and tries again.
                while (! queue.push (object))
                    std::this_thread::yield();
            }
            pushed = true;
        });

    int released = 0;
    // pushed is set after the last push, so reading it first and the queue second cannot end the
    // loop with an object still waiting.
    while (! pushed.load() || queue.getNumWaiting() > 0)
        released += queue.releaseAll();

    producer.join();
    released += queue.releaseAll();

    EXPECT_EQ (released, numObjects);
    EXPECT_EQ (live.load(), 0);
}

std::vector<int> slotsVisited (const StreamEngineTable& table)
{
    std::vector<int> slots;
    table.forEach ([&slots] (int slot, const PlaybackEngine&) { slots.push_back (slot); });
    return slots;
}

TEST (StreamEngineTable, AWalkVisitsTheSlotsInUseInAscendingOrderAsEnginesComeAndGo)
{
    StreamEngineTable table;
    EXPECT_TRUE (table.empty());
    EXPECT_TRUE (slotsVisited (table).empty());

    for (const int slot : { 4, -1, 2 })
        EXPECT_EQ (table.exchange (slot, std::make_unique<PlaybackEngine>()), nullptr);
    EXPECT_EQ (slotsVisited (table), (std::vector<int> { -1, 2, 4 }));

    EXPECT_NE (table.take (2), nullptr);
    EXPECT_EQ (slotsVisited (table), (std::vector<int> { -1, 4 }));

    // A slot outside the table hands its engine straight back.
    EXPECT_NE (table.exchange (StreamEngineTable::lastSlot + 1, std::make_unique<PlaybackEngine>()), nullptr);
    // Exchanging in a null engine empties the slot and returns what was there.
    EXPECT_NE (table.exchange (-1, nullptr), nullptr);
    EXPECT_EQ (slotsVisited (table), (std::vector<int> { 4 }));
    EXPECT_FALSE (table.empty());

    EXPECT_NE (table.take (4), nullptr);
    EXPECT_TRUE (table.empty());
    EXPECT_TRUE (slotsVisited (table).empty());
}

TEST (StreamEngineSet, EnginesRetiredWhileTheMessageThreadIsStalledWaitUntilItsNextTurn)
{
    StreamEngineSet set;
    const int numRetired = StreamEngineSet::retiredRoom + 12;

    {
        auto engines = set.lock();
        for (int i = 0; i < numRetired; ++i)
            engines.retire (0, std::make_unique<PlaybackEngine>());
    }

    // More than the queue holds: the rest are held, none destroyed.
    EXPECT_EQ (set.getNumRetired(), numRetired);

    juce::MidiBuffer scratch, out;
    // These engines never played and were not on the host output, so rendering writes nothing and
    // frees none.
    set.renderRetiredToHost (scratch, out, 256, 120.0);
    EXPECT_EQ (set.getNumRetired(), numRetired);
    EXPECT_TRUE (out.isEmpty());

    set.releaseRetired();
    EXPECT_EQ (set.getNumRetired(), 0);
}

TEST (StreamEngineSet, AnEngineRetiredFromTheHostOutputClosesItsNotesThereBeforeItIsFreed)
{
    StreamEngineSet set;
    auto engine = soundingEngine();
    engine->stop();
    ASSERT_TRUE (engine->hasPendingRelease());

    set.lock().retire (-1, std::move (engine));

    // The closing notes have not been written yet, so this call must leave the engine alive.
    set.releaseRetired();
    EXPECT_EQ (set.getNumRetired(), 1);

    juce::MidiBuffer scratch, out;
    set.renderRetiredToHost (scratch, out, 256, 120.0);

    bool noteOff = false;
    for (const auto metadata : out)
        noteOff = noteOff || metadata.getMessage().isNoteOff (true) || metadata.getMessage().isAllNotesOff();
    EXPECT_TRUE (noteOff);

    set.releaseRetired();
    EXPECT_EQ (set.getNumRetired(), 0);
}

TEST (StreamEngineSet, WhatABlockSeesWithoutTheLockFollowsTheTableAndTheEnginesClosingNotesOnTheHost)
{
    StreamEngineSet set;
    const auto seen = [&set] { return std::pair (set.hasTableEngines(), set.hasEnginesToRender()); };
    using Seen = std::pair<bool, bool>;
    EXPECT_EQ (seen(), Seen (false, false));

    auto fresh = set.makeEngine (48000.0); // before the lock: making one takes it
    set.lock().install (0, std::move (fresh));
    EXPECT_EQ (seen(), Seen (true, true));

    // A holder that changes nothing, as a block that only renders, leaves them as they are.
    {
        auto engines = set.lock();
        EXPECT_NE (engines.get (0), nullptr);
    }
    EXPECT_EQ (seen(), Seen (true, true));

    set.lock().remove (0);
    EXPECT_EQ (seen(), Seen (false, false));

    // Taken off the host output with a note still sounding: the block must come back for it.
    auto sounding = soundingEngine();
    sounding->stop();
    set.lock().install (-1, std::move (sounding));
    set.lock().remove (-1);
    EXPECT_EQ (seen(), Seen (false, true));

    juce::MidiBuffer scratch, out;
    {
        auto engines = set.lock();
        engines.renderRetiredToHost (scratch, out, 256, 120.0);
    }
    EXPECT_FALSE (out.isEmpty());
    // No releaseRetired has run in between: writing the closing notes is enough to clear the flag.
    EXPECT_EQ (seen(), Seen (false, false));
}

TEST (StreamEngineSet, MakingAnEngineFreesTheRetiredOnesFirstSoTheirPlacesNeverRunOut)
{
    StreamEngineSet set;

    // Each install pushes the previous round's engine out of slot 1 into the retired ones, and the
    // next makeEngine frees it, so at most one waits. Without that the count would reach 3 *
    // retiredRoom - 1.
    for (int round = 0; round < 3 * StreamEngineSet::retiredRoom; ++round)
    {
        auto fresh = set.makeEngine (48000.0);
        set.lock().install (1, std::move (fresh));
        EXPECT_LE (set.getNumRetired(), 1);
    }
}
} // namespace

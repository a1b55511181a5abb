#include "core/processor/ArmedGenerationStarter.h"
#include "helpers/MidiFixtures.h"
#include "settings/OVLogger.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvantis::test;

namespace
{
/** A starter over real engines, with a thread of its own standing in for the host's audio thread. */
struct StarterRig
{
    /** Runs `job` once on a thread marked as the audio thread, as a block would. */
    template <typename Job>
    void onAudioThread (Job&& job)
    {
        std::thread audio ([&]
        {
            const OVLogger::ScopedRealtimeContext realtime;
            job();
        });
        audio.join();
    }

    void takeHandOffs()
    {
        onAudioThread ([this] { starter.takeHandOffs(); });
    }

    PlaybackEngine generationEngine;
    StreamEngineSet streamSet;
    ArmedGenerationIds ids;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> hostTempo { 120.0 };
    ArmedGenerationStarter starter { { generationEngine, streamSet, ids, sampleRate, hostTempo } };
};
} // namespace

// Everything the audio thread lets go (replaced armings, served requests, a group's used
// engines) comes back to the message side and is destroyed there, one by one, never in a block.
TEST (ArmedGenerationStarter, EveryHandOffTheAudioThreadLetsGoIsDestroyedOnTheMessageThread)
{
    StarterRig rig;

    for (int i = 0; i < 10; ++i)
        rig.starter.armGeneration (noteAt (60 + i, 0, 1000), 120.0, 2.0, "gen-" + juce::String (i), -1, 44100.0);
    rig.starter.requestStart (ArmedGenerationStarter::When::inNextBlock);
    rig.starter.cancelStart();
    rig.starter.armGroup ({ { noteAt (40, 0, 1000), -1 }, { noteAt (41, 0, 1000), -1 } }, 120.0, 2.0);

    // Ten armings, the group, the request and the cancel; the first arming replaces the empty
    // one the starter began with.
    rig.takeHandOffs();
    EXPECT_EQ (rig.starter.getNumReleased(), 0);
    EXPECT_EQ (rig.starter.exchangeHandOffs(), 13);

    // The group starts: its engines leave with the start, and the used group's holder comes
    // back when the message thread's next turn has built engines for the next start.
    bool took = false;
    ArmedGenerationStarter::Group group;
    rig.onAudioThread ([&]
    {
        took = rig.starter.takeGroup (group);
        rig.starter.finishStart();
    });
    ASSERT_TRUE (took);
    EXPECT_EQ (group.numStreams, 2);
    EXPECT_NE (group.engines[0], nullptr);

    EXPECT_EQ (rig.starter.exchangeHandOffs(), 0);
    rig.takeHandOffs();
    EXPECT_EQ (rig.starter.exchangeHandOffs(), 1);

    rig.starter.clear();
    rig.takeHandOffs();
    EXPECT_EQ (rig.starter.exchangeHandOffs(), 1);

    EXPECT_EQ (rig.starter.getNumReleased(), 15);
    EXPECT_EQ (ArmedGenerationStarter::getNumDestroyedOnAudioThread(), 0);
}

// A full way in keeps the rest on the message side, in order; the audio thread takes only what
// arrived, and the next turn of the message thread sends what waited.
TEST (ArmedGenerationStarter, HandOffsThatFindTheQueueFullWaitOnTheMessageSideInOrder)
{
    StarterRig rig;
    const int extra = 5;

    for (int i = 0; i < ArmedGenerationStarter::queueSize + extra; ++i)
        rig.starter.armGeneration (noteAt (30 + i % 80, 0, 1000), 120.0, 2.0, "gen", i % 2 == 0 ? -1 : 3, 44100.0);
    rig.starter.requestStart (ArmedGenerationStarter::When::atBarLine);
    EXPECT_EQ (rig.starter.getNumWaitingToSend(), extra + 1);
    EXPECT_TRUE (rig.starter.isStartRequested());

    int slotSeen = 0;
    bool requestedSeen = true;
    rig.onAudioThread ([&]
    {
        rig.starter.takeHandOffs();
        slotSeen = rig.starter.getTargetSlot();
        requestedSeen = rig.starter.isStartRequested();
    });
    EXPECT_EQ (slotSeen, 3);  // the last arming that fitted
    EXPECT_FALSE (requestedSeen);
    EXPECT_EQ (rig.starter.getNumWaitingToSend(), extra + 1);

    rig.starter.exchangeHandOffs();
    EXPECT_EQ (rig.starter.getNumWaitingToSend(), 0);
    rig.onAudioThread ([&]
    {
        rig.starter.takeHandOffs();
        slotSeen = rig.starter.getTargetSlot();
        requestedSeen = rig.starter.isStartRequested();
    });
    EXPECT_EQ (slotSeen, (ArmedGenerationStarter::queueSize + extra - 1) % 2 == 0 ? -1 : 3);
    EXPECT_TRUE (requestedSeen);
    EXPECT_EQ (rig.starter.getTargetSlot(), slotSeen);
    EXPECT_EQ (ArmedGenerationStarter::getNumDestroyedOnAudioThread(), 0);
}

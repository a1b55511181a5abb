#include "ReceiverTap.h"
#include "core/processor/GenerationPlayer.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/FakePlayHead.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "settings/OVLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orvantis::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr double loopSeconds = 2.0; // fourQuarterNotes() at 120 BPM: one bar

/** Samples from the start of the block at `fromPpq` to `ppq`, at 120 BPM. */
juce::int64 samplesBetween (double fromPpq, double ppq)
{
    return std::llround ((ppq - fromPpq) * rate / 2.0);
}

/** A generation player among real components, its blocks run as the processor runs them. */
struct PlayerRig
{
    PlayerRig()
    {
        playHead.setTempo (120.0);
        player.prepare (rate);
    }

    /** Arms `midi` for `slot` and asks for its start in the next block (message thread). */
    void armAndStartNextBlock (const juce::MidiBuffer& midi, const juce::String& id, int slot = -1)
    {
        routes.claim (slot);
        starter.armGeneration (midi, 120.0, loopSeconds, id, slot, rate);
        starter.requestStart (ArmedGenerationStarter::When::inNextBlock);
    }

    /** One block of the audio thread, the steps in the processor's order; advances the host. */
    void block (juce::MidiBuffer& out, int numSamples)
    {
        {
            const OVLogger::ScopedRealtimeContext realtime;
            const auto position = transport.read (&playHead, numSamples);
            starter.takeHandOffs();
            player.render (position, out);
            player.startIfDue (position, out);
            player.followHost (position);
        }
        playHead.advance (numSamples, rate);

        // The message thread's turn between two blocks.
        starter.exchangeHandOffs();
        streamSet.releaseRetired();
    }

    /** `numBlocks` blocks; the host output's events at absolute times from the first of them. */
    std::vector<TimedMidiEvent> run (int numBlocks)
    {
        return BlockDriver::renderBlocks ([this] (juce::MidiBuffer& out, int numSamples) { block (out, numSamples); }, numBlocks,
                                          blockSize);
    }

    FakePlayHead playHead;
    std::atomic<double> sampleRate { rate };
    std::atomic<double> hostTempo { 120.0 };
    std::atomic<bool> syncToDaw { false };
    std::atomic<bool> playBoth { false };

    SharedReceiverRegistry registry;
    ReceiverRoutes routes { registry };
    StreamEngineSet streamSet;
    HostTransportReader transport { hostTempo };
    PlayheadQueries playheads { transport, registry, streamSet };
    ArmedGenerationIds ids;
    PlaybackEngine masterEngine;
    RecordingEngine recordingEngine;
    MasterPhrasePlayer masterPhrase { masterEngine, recordingEngine };
    AutoRecorder autoRecorder { recordingEngine };

    // Built before the starter, which refers to its engine; it names the starter and the
    // scheduler only once blocks run.
    GenerationPlayer player { { starter, ids, routes, streamSet, liveScheduler, masterPhrase, masterEngine, autoRecorder, sampleRate,
                                hostTempo, syncToDaw, playBoth } };
    ArmedGenerationStarter starter { { player.getEngine(), streamSet, ids, sampleRate, hostTempo } };
    LiveClipScheduler liveScheduler { { streamSet, registry, transport, playheads, sampleRate, hostTempo, syncToDaw } };
};
} // namespace

// A generation enters its loop where the host is: at its place in the host's loop when the
// host loops, at its absolute place otherwise, and at the loop's start while the host is stopped.
TEST (GenerationPlayer, StartsInItsLoopAtTheHostsPlace)
{
    struct Case
    {
        const char* name;
        bool playing;
        bool hostLoops;
        std::vector<std::pair<double, int>> firstNotes; ///< (host ppq, pitch) of the first three
        const char* logLine;
    };

    // The host is at beat 5.5 (1.5 beats into the generation's bar); its loop, when on, runs
    // from beat 2, which puts it 3.5 beats in.
    const std::vector<Case> cases {
        { "absolute", true, false, { { 6.0, 64 }, { 7.0, 65 }, { 8.0, 60 } }, "GEN SYNC: start at 0.75s (DAW ppq=5.5)" },
        { "host loop", true, true, { { 6.0, 60 }, { 7.0, 62 }, { 8.0, 64 } }, "GEN SYNC: start at 1.75s (DAW ppq=5.5)" },
        { "stopped", false, false, { { 5.5, 60 }, { 6.5, 62 }, { 7.5, 64 } }, "GEN SYNC: start from beginning" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayerRig rig;
        rig.playHead.setPpqPosition (5.5);
        rig.playHead.setLoop (2.0, 10.0, c.hostLoops);
        rig.playHead.setPlaying (c.playing);
        rig.armAndStartNextBlock (fourQuarterNotes(), "placed");

        // A stopped host does not move: its notes come at the loop's own pace from the start.
        const auto notes = noteOnsOf (rig.run (c.playing ? 200 : 100));
        flushLog();

        ASSERT_GE (notes.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (notes[i], (std::pair<juce::int64, int> { samplesBetween (5.5, c.firstNotes[i].first), c.firstNotes[i].second }));
        EXPECT_TRUE (logContains (c.logLine));
        EXPECT_TRUE (rig.player.isPlaying());
        EXPECT_EQ (rig.ids.getPlaying(), "placed");
    }
}

// A start that moves the generation to another destination closes the old one first: a
// receiver is asked to silence its notes, the host output gets the engine's closing burst. A
// start on the same destination closes nothing.
TEST (GenerationPlayer, AStartOnAnotherDestinationClosesTheOldOne)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);
    const int host = -1;
    const int tap = receiver.slot();

    struct Case
    {
        int from;
        int to;
        bool hostGetsClosingBurst;
        bool receiverAskedToSilence;
    };

    for (const auto& c : { Case { host, tap, true, false }, Case { tap, host, false, true }, Case { tap, tap, false, false },
                           Case { host, host, false, false } })
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        PlayerRig rig;
        rig.playHead.setPlaying (true);

        // The first generation holds its long note when the second one starts.
        rig.armAndStartNextBlock (noteAt (60, 0, 40000), "first", c.from);
        rig.run (10);
        receiver.drain();
        receiver.takeAllNotesOffRequest();
        ASSERT_EQ (rig.player.getTargetSlot(), c.from);

        // It enters its loop at the host's place, before its note.
        rig.armAndStartNextBlock (noteAt (72, 10000, 20000), "second", c.to);
        const auto hostEvents = rig.run (20);
        const auto receiverEvents = receiver.drain();

        EXPECT_EQ (countAllNotesOff (hostEvents) > 0, c.hostGetsClosingBurst);
        EXPECT_EQ (receiver.takeAllNotesOffRequest(), c.receiverAskedToSilence);
        EXPECT_EQ (rig.player.getTargetSlot(), c.to);

        const bool secondHeardOnHost =
            ! filterEvents (hostEvents, [] (const juce::MidiMessage& m) { return m.isNoteOn() && m.getNoteNumber() == 72; }).empty();
        const bool secondHeardOnReceiver =
            std::any_of (receiverEvents.begin(), receiverEvents.end(),
                         [] (const juce::MidiMessage& m) { return m.isNoteOn() && m.getNoteNumber() == 72; });
        EXPECT_EQ (secondHeardOnHost, c.to == host);
        EXPECT_EQ (secondHeardOnReceiver, c.to == tap);
    }
}

// With "DAW-Sync" the generation stops with the host, starts again with it (what is armed, at
// the bar line) and goes back to its loop's start when the host jumps back; without it the
// host's stop leaves it playing.
TEST (GenerationPlayer, FollowsTheHostsStopStartAndJumpOnlyWithDawSync)
{
    for (const bool sync : { false, true })
    {
        SCOPED_TRACE (sync ? "DAW-Sync" : "free");
        PlayerRig rig;
        rig.syncToDaw = sync;
        rig.playHead.setPlaying (true);
        rig.armAndStartNextBlock (fourQuarterNotes(), "followed");
        rig.run (4);
        ASSERT_TRUE (rig.player.isPlaying());

        rig.playHead.setPlaying (false);
        rig.run (1);
        flushLog();
        EXPECT_EQ (rig.player.isPlaying(), ! sync);
        EXPECT_EQ (logContains ("GEN STOPPED (DAW stopped)"), sync);

        if (! sync)
            continue;

        EXPECT_EQ (rig.ids.getPlaying(), "");

        // The host starts again at beat 3.5: the armed generation waits for the bar line at 4.
        rig.playHead.setPpqPosition (3.5);
        rig.playHead.setPlaying (true);
        const auto restarted = noteOnsOf (rig.run (100));
        flushLog();
        EXPECT_TRUE (logContains ("GEN SYNC: start at 0.00s (DAW ppq=4.0)"));
        ASSERT_FALSE (restarted.empty());
        // The bar's first note sounds on the bar line itself.
        EXPECT_EQ (restarted.front(), (std::pair<juce::int64, int> { samplesBetween (3.5, 4.0), 60 }));
        EXPECT_TRUE (rig.player.isPlaying());

        // A jump back of more than a beat: the next block plays the loop from its start.
        rig.playHead.setPpqPosition (1.25);
        rig.run (1);
        flushLog();
        EXPECT_TRUE (logContains ("GEN LOOP RESET"));
        const auto afterJump = noteOnsOf (rig.run (1));
        ASSERT_EQ (afterJump.size(), 1u);
        EXPECT_EQ (afterJump.front(), (std::pair<juce::int64, int> { 0, 60 }));
    }
}

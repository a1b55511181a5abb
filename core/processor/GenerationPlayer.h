#pragma once

#include "core/engines/PlaybackEngine.h"
#include "core/processor/ArmedGenerationIds.h"
#include "core/processor/ArmedGenerationStarter.h"
#include "core/processor/AutoRecorder.h"
#include "core/processor/BarGrid.h"
#include "core/processor/HostTransportReader.h"
#include "core/processor/LiveClipScheduler.h"
#include "core/processor/MasterPhrasePlayer.h"
#include "core/processor/ReceiverRoutes.h"
#include "core/processor/StreamEngineSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The generation that plays on its own: the generation engine, the destination it plays to
    (the target slot: -1 the host output, 0 to 4 a receiver), its start from what is armed (a
    single generation placed at the host's or the master phrase's place in its loop, or an armed
    group of parallel streams swapped into the stream engines), the closing of the old
    destination when a start moves it elsewhere, and, with "DAW-Sync", its stop, start and
    rewind with the host.

    The engine and the target slot are written by the audio thread (a start, a stop with the
    host) and by the message thread (a stop, a new route); both are atomics, and a start writes
    the slot before the engine plays, so a reader that sees the engine play also sees where.
    Everything a start copies was made on the message thread by the armed-generation starter;
    the blocks render into scratch sized in advance, so they never allocate. */
class GenerationPlayer
{
public:
    /** What the player reads and drives of the processor's other components. */
    struct Context
    {
        ArmedGenerationStarter& starter;
        ArmedGenerationIds& ids;
        ReceiverRoutes& routes;
        StreamEngineSet& streamSet;
        LiveClipScheduler& liveScheduler;
        MasterPhrasePlayer& masterPhrase;
        const PlaybackEngine& masterEngine;
        const AutoRecorder& autoRecorder;
        const std::atomic<double>& currentSampleRate;
        const std::atomic<double>& hostTempo;
        const std::atomic<bool>& syncToDaw;
        const std::atomic<bool>& playBoth;
    };

    explicit GenerationPlayer (Context context);

    /** The generation engine; its owner's panels read its progress and position. */
    PlaybackEngine& getEngine() noexcept { return engine; }
    const PlaybackEngine& getEngine() const noexcept { return engine; }

    /** The destination of the playing generation: -1 the host output, 0 to 4 a receiver slot. */
    int getTargetSlot() const noexcept { return targetSlot.load(); }

    /** The same, as the atomic the processor shows its panels (read only). */
    const std::atomic<int>& getTargetSlotAtomic() const noexcept { return targetSlot; }

    bool isPlaying() const noexcept { return engine.isPlaying.load(); }

    /** True while the generation plays to `slot`, or still closes its notes there. */
    bool isSendingTo (int slot) const noexcept;

    //==============================================================================
    // Message thread.
    /** The engine renders at `sampleRate` from the next block on. */
    void prepare (double sampleRate) noexcept { engine.sampleRate = sampleRate; }

    /** Moves the playing generation to `slot` (already claimed) from the next block on; a slot
        that is no receiver's means the host output. */
    void routeTo (int slot) noexcept;

    //==============================================================================
    // Any thread: the message thread's stop, and inside a block a group's start and a
    // recording's start.
    /** Stops everything that plays: the live clips (asked to go), the generation, the stream
        engines and an asked-for start; the destination goes back to the host output. */
    void stopAll();

    /** Stops and removes every stream engine, each receiver asked to silence its notes. */
    void stopStreamEngines();

    //==============================================================================
    // Audio thread.
    /** Renders the generation into its receiver's ring, or into the host output (where also the
        closing notes of a stopped run go). A run that a start waiting for the bar line replaces
        inside this block plays up to the line only. */
    void render (const BlockPosition&, juce::MidiBuffer& midiMessages);

    /** What startIfDue() started in this block. */
    enum class Started
    {
        nothing,
        generation,
        group
    };

    /** Starts what is armed when its start is due in this block. A started generation is
        rendered in this block already; one that waits for the bar line starts in the block that
        holds the line, on the line's own sample, so what lies on the line is heard there. A
        started group's streams were placed for this block and are the caller's to render in it,
        not one block late. With "DAW-Sync", the host's start asks for what is armed first, so a
        host that starts on a bar line hears the line. */
    Started startIfDue (const BlockPosition&, juce::MidiBuffer& midiMessages);

    /** With "DAW-Sync": the host's stop stops the generation and the streams, a jump back
        rewinds what plays, and the master phrase follows it too. */
    void followHost (const BlockPosition&);

private:
    void renderPart (const BlockPosition&, juce::MidiBuffer& midiMessages, int fromOffset, int toOffset);
    BarGrid::LineInBlock lineToStartOn (const BlockPosition&) const noexcept;
    void startGeneration (const BlockPosition&, const ArmedGenerationStarter::Decision&, double entryPpq, int fromOffset,
                          juce::MidiBuffer& midiMessages);
    void placeStart (const BlockPosition&, bool switchedAtLoopEnd, double entryPpq, double tempo, double loopSeconds);
    bool startPreparedGroup();
    void releaseOldDestination (int oldSlot, int newSlot, juce::MidiBuffer& midiMessages, int atOffset, int numSamples);
    void stopWithHost();
    void startArmedWithHost();
    void rewindOnHostJump (const BlockPosition&);
    bool hasStreamEngines();
    void stopAndRemoveStreamEngines (StreamEngineSet::Locked&);

    Context context;
    PlaybackEngine engine;
    std::atomic<int> targetSlot { -1 };
    double lastPpq = 0.0;          ///< audio thread: the host's place at the last start or jump check
    BarGrid::LineInBlock handOver; ///< audio thread: the line inside this block where the playing run stopped

    // Audio-thread scratch, sized in advance so that a block never allocates.
    juce::MidiBuffer rendered;
    juce::MidiBuffer toSlot;

    JUCE_DECLARE_NON_COPYABLE (GenerationPlayer)
};

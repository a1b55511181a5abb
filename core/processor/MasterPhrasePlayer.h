#pragma once

#include "core/engines/PlaybackEngine.h"
#include "core/engines/RecordingEngine.h"
#include "core/processor/HandOffQueue.h"
#include "core/processor/HostTransportReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

/** The master phrase: the captured take (or a phrase the window hands over) waiting for its start
    at the next bar line, its start, its re-alignment to the host's bars after a tempo change or a
    start away from the bar, and its start and stop with the host.

    The phrase waits in storage of its own, kept by the message thread at least as large as the
    take, so that the audio thread's copy of a take (the "+Master" start with the host) never
    allocates; a take that outgrew the storage since the message thread's last turn waits one
    block. The phrase is guarded by a spin lock held only for a swap or a copy; the rest is atomic.

    A loop restart goes to the audio thread as an owned request through a queue, and comes back
    through another once the block has used it, to be freed here. */
class MasterPhrasePlayer
{
public:
    MasterPhrasePlayer (PlaybackEngine& engine, RecordingEngine& recording) noexcept;

    //==============================================================================
    // Message thread.
    /** Keeps `midi` as the phrase and asks for its start at the next bar line. */
    void request (const juce::MidiBuffer& midi, double loopLengthSeconds);

    /** Stops the phrase and drops its pending start and re-syncs. */
    void stop();

    /** Makes the phrase's storage and the engine's room as large as the take has grown. */
    void keepRoomForTake();

    /** While the phrase plays: asks the next block to restart it on `loopMidi` (from sample 0,
        `loopLengthSeconds` long) at the position it has reached. The waiting phrase is left as
        it is. Nothing while the phrase does not play. Of several requests made before a block,
        the last is played. */
    void requestRestartOnLoop (const juce::MidiBuffer& loopMidi, double loopLengthSeconds);

    /** Sends the restart request that found the queue full, and frees the requests the audio
        thread has used (the message thread's turn). */
    void exchangeRestartRequests();

    bool isStartPending() const noexcept { return startPending.load(); }
    bool isWaitingForBarResync() const noexcept { return needsBarResync.load(); }

    /** Host tempo at the last bar-grid alignment of the phrase, shared by every instance. */
    static double getLastSyncedTempo() noexcept { return lastSyncedTempo.load(); }

    //==============================================================================
    // Audio thread.
    /** Moves a playing phrase back to its start at a bar line after a tempo change or a host
        start away from the bar. */
    void resyncToBars (const BlockPosition&);

    /** Serves a restart on a changed loop, then starts the pending phrase: at once while the
        host is stopped, else at the bar line. */
    void startIfDue (const BlockPosition&);

    /** With "+Master": the host's start starts the cached phrase, or the take when none is
        cached (`sampleRate` turns the take's length into seconds), unless a recording the user
        started runs (`recordingHoldsBack`); the host's stop stops it. */
    void followHostTransport (const BlockPosition& block, bool playBoth, double sampleRate, bool recordingHoldsBack)
    {
        // Inline: only a block in which the host started or stopped, or one after a start that
        // waited for room, has anything to follow.
        if (block.justStarted || block.justStopped || autoStartWaiting.load (std::memory_order_relaxed))
            followHostChange (block, playBoth, sampleRate, recordingHoldsBack);
    }

    /** Drops the pending start (a recording begins). */
    void cancelPendingStart() noexcept { startPending = false; }

private:
    void startNow (double blockTempo);
    void followHostChange (const BlockPosition&, bool playBoth, double sampleRate, bool recordingHoldsBack);
    void restartIfAsked (double blockTempo);

    PlaybackEngine& engine;
    RecordingEngine& recordingEngine;

    BlockSpinLock phraseLock;
    juce::MidiBuffer phrase;
    std::atomic<int> phraseRoom; ///< bytes of storage reserved in `phrase`
    std::atomic<double> loopStart { 0.0 };
    std::atomic<double> loopEnd { 0.0 };
    std::atomic<bool> startPending { false };
    std::atomic<bool> autoStartWaiting { false };
    std::atomic<bool> needsBarResync { false };
    std::atomic<bool> resyncPending { false };

    /** A changed loop for the playing phrase, made on the message thread. */
    struct LoopRestart
    {
        juce::MidiBuffer loop;
        double loopSeconds = 0.0;
    };

    using RestartPtr = std::unique_ptr<LoopRestart>;

    void sendWaitingRestart();
    void giveBackRestart (RestartPtr used) noexcept;

    static constexpr int restartQueueSize = 4;
    HandOffQueue<LoopRestart> restartRequests { restartQueueSize };
    HandOffQueue<LoopRestart> usedRestarts { restartQueueSize + 1 };
    RestartPtr unsentRestart; ///< message thread: the newest request, while the queue is full
    std::atomic<bool> newerRestartWaiting { false };
    RestartPtr heldRestart; ///< audio thread: a used request, while its way back is full

    static std::atomic<double> lastSyncedTempo;

    JUCE_DECLARE_NON_COPYABLE (MasterPhrasePlayer)
};

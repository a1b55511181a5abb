#include "core/processor/MasterPhrasePlayer.h"

#include "core/engines/TimingLimits.h"
#include "core/processor/BarGrid.h"
#include "settings/LogLineBuilder.h"
#include "settings/OVLogger.h"

#include <cmath>

namespace
{
constexpr int phraseRoomMargin = 16384;

// Throttles the waiting line, counted over every instance in the process.
std::atomic<int> waitLogCount { 0 };

using Line = LogLineBuilder;

} // namespace

std::atomic<double> MasterPhrasePlayer::lastSyncedTempo { 0.0 };

MasterPhrasePlayer::MasterPhrasePlayer (PlaybackEngine& e, RecordingEngine& recording) noexcept
    : engine (e),
      recordingEngine (recording),
      phraseRoom (phraseRoomMargin)
{
    phrase.ensureSize ((size_t) phraseRoomMargin);
}

//==============================================================================
void MasterPhrasePlayer::request (const juce::MidiBuffer& midi, double loopLengthSeconds)
{
    // Made before the lock is taken, with the room the audio thread copies a take into; the
    // replaced phrase leaves with `incoming` after the lock is released.
    juce::MidiBuffer incoming;
    const int room = juce::jmax (phraseRoom.load(), midi.data.size());
    incoming.ensureSize ((size_t) room);
    incoming.data.addArray (midi.data);
    engine.reserveEvents (midi.getNumEvents());

    {
        // The loop goes with its phrase: a start already pending never plays one with the other's loop.
        const BlockSpinLock::ScopedLockType lock (phraseLock);
        phrase.swapWith (incoming);
        phraseRoom = room;
        loopStart = 0.0;
        loopEnd = loopLengthSeconds;
    }

    startPending = true;
}

void MasterPhrasePlayer::stop()
{
    engine.stop();
    startPending = false;
    needsBarResync = false;
    resyncPending = false;
}

void MasterPhrasePlayer::keepRoomForTake()
{
    // Asked every turn: the events are counted (a walk through the whole take, under the lock the
    // audio thread's appends try) only once the take has outgrown the room.
    if (recordingEngine.getTakeBytes() <= phraseRoom.load())
        return;

    int takeBytes = 0, takeEvents = 0;
    recordingEngine.getTakeSize (takeBytes, takeEvents);
    if (takeBytes <= phraseRoom.load())
        return;

    // The engine gets room for the take's run, the phrase's buffer room for its bytes; the old
    // storage leaves with `larger` after the lock is released.
    engine.reserveEvents (takeEvents);
    const int room = takeBytes + phraseRoomMargin;
    juce::MidiBuffer larger;
    larger.ensureSize ((size_t) room);

    const BlockSpinLock::ScopedLockType lock (phraseLock);
    larger.data.addArray (phrase.data);
    phrase.swapWith (larger);
    phraseRoom = room;
}

void MasterPhrasePlayer::requestRestartOnLoop (const juce::MidiBuffer& loopMidi, double loopLengthSeconds)
{
    if (! engine.isPlaying.load())
        return;

    auto request = std::make_unique<LoopRestart>();
    request->loop = loopMidi;
    request->loopSeconds = loopLengthSeconds;
    engine.reserveEvents (loopMidi.getNumEvents());

    // A request that has not reached the queue yet is replaced: only the newest loop matters.
    usedRestarts.releaseAll();
    unsentRestart = std::move (request);
    sendWaitingRestart();
}

void MasterPhrasePlayer::exchangeRestartRequests()
{
    usedRestarts.releaseAll();
    sendWaitingRestart();
}

void MasterPhrasePlayer::sendWaitingRestart()
{
    // A full queue keeps the request here; the next turn of the message thread tries again, and
    // meanwhile the block plays none of the older loops.
    restartRequests.push (unsentRestart);
    newerRestartWaiting = unsentRestart != nullptr;
}

void MasterPhrasePlayer::giveBackRestart (RestartPtr used) noexcept
{
    if (heldRestart != nullptr && ! usedRestarts.push (heldRestart))
    {
        // Unreachable: the way back has room for every request the way in can hold. Kept
        // alive rather than freed on the audio thread.
        jassertfalse;
        used.release();
        return;
    }

    if (! usedRestarts.push (used))
        heldRestart = std::move (used);
}

void MasterPhrasePlayer::restartIfAsked (double blockTempo)
{
    RestartPtr latest;
    while (auto next = restartRequests.pop())
    {
        giveBackRestart (std::move (latest));
        latest = std::move (next);
    }

    if (latest == nullptr)
        return;

    if (engine.isPlaying.load() && ! newerRestartWaiting.load())
    {
        // The engine's room for the loop was made with the request: it only copies.
        const auto position = engine.currentSamplePosition.load();
        engine.playWithLoopRegion (latest->loop, 0.0, latest->loopSeconds, TimingLimits::tempoOr (recordingEngine.tempo.load(), 120.0),
                                   TimingLimits::tempoOr (blockTempo, 120.0));
        engine.setSamplePosition (position);
    }

    giveBackRestart (std::move (latest));
}

//==============================================================================
void MasterPhrasePlayer::resyncToBars (const BlockPosition& block)
{
    const double tempo = block.tempo;
    const bool playing = engine.isPlaying.load();
    const double synced = lastSyncedTempo.load();

    if (playing && block.transportPlaying && ! resyncPending.load() && synced > 0.0 && std::abs (tempo - synced) > 0.5)
    {
        resyncPending = true;
        OVLogger::logDebugWhenEnabled (
            [&]
            {
                return Line() << "TEMPO CHANGE DETECTED: " << Line::fixed (synced, 1) << " -> " << Line::fixed (tempo, 1)
                              << " BPM - scheduling re-sync";
            });
    }

    if (block.justStarted && playing && needsBarResync.load())
    {
        if (block.barPhase < BarGrid::barLineTolerance)
        {
            engine.setSamplePosition (0);
            needsBarResync = false;
            lastSyncedTempo = tempo;
            OVLogger::logDebugWhenEnabled (
                [&] { return Line() << "RE-SYNC TO DAW: reset playback to bar start at " << Line::fixed (tempo, 1) << " BPM"; });
        }
        else
        {
            resyncPending = true;
            OVLogger::logDebugWhenEnabled (
                [&] { return Line() << "RE-SYNC PENDING: waiting for bar boundary (beat=" << Line::fixed (block.barPhase, 2) << ")"; });
        }
    }

    if (resyncPending.load() && block.transportPlaying && block.atBarLine)
    {
        engine.setSamplePosition (0);
        resyncPending = false;
        needsBarResync = false;
        lastSyncedTempo = tempo;
        OVLogger::logDebugWhenEnabled (
            [&] { return Line() << "RE-SYNC COMPLETE: reset to bar boundary at " << Line::fixed (tempo, 1) << " BPM"; });
    }
}

void MasterPhrasePlayer::startNow (double blockTempo)
{
    // The engine's room for the phrase was made when the start was arranged: it only copies.
    const BlockSpinLock::ScopedLockType lock (phraseLock);
    engine.playWithLoopRegion (phrase, loopStart.load(), loopEnd.load(), recordingEngine.tempo.load(), blockTempo);
}

void MasterPhrasePlayer::startIfDue (const BlockPosition& block)
{
    // Looked at here: most blocks bring no changed loop.
    if (restartRequests.getNumWaiting() > 0)
        restartIfAsked (block.tempo);

    if (! startPending.load())
        return;

    const auto withLoop = [this] (Line& line) -> Line&
    { return line << "loop=" << Line::fixed (loopStart.load(), 2) << "s-" << Line::fixed (loopEnd.load(), 2) << "s"; };

    if (! block.transportPlaying)
    {
        startNow (block.tempo);
        startPending = false;
        needsBarResync = true;
        Line line;
        OVLogger::getInstance()->logInfo (withLoop (line << "IMMEDIATE START (DAW stopped): "));
    }
    else if (block.atBarLine)
    {
        startNow (block.tempo);
        startPending = false;
        needsBarResync = false;
        lastSyncedTempo = block.tempo;
        Line line;
        OVLogger::getInstance()->logInfo (withLoop (line << "ALIGNED START: DAW bar=" << Line::fixed (block.ppq / 4.0, 2)
                                                         << " beat=" << Line::fixed (block.barPhase, 2) << " "));
    }
    else if (++waitLogCount % 100 == 0)
    {
        OVLogger::logDebugWhenEnabled (
            [&] {
                return Line() << "WAITING FOR BAR: DAW bar=" << Line::fixed (block.ppq / 4.0, 2)
                              << " beat=" << Line::fixed (block.barPhase, 2);
            });
    }
}

void MasterPhrasePlayer::followHostChange (const BlockPosition& block, bool playBoth, double sampleRate, bool recordingHoldsBack)
{
    // Looked at before it is taken: a start waits for room only now and then.
    const bool autoStartWaited = autoStartWaiting.load (std::memory_order_relaxed) && autoStartWaiting.exchange (false);
    if (playBoth && (block.justStarted || (autoStartWaited && block.transportPlaying)) && ! recordingHoldsBack && ! engine.isPlaying.load())
    {
        bool cached = false;
        {
            const BlockSpinLock::ScopedLockType lock (phraseLock);
            cached = ! phrase.isEmpty();
        }

        if (cached)
        {
            startPending = true;
            OVLogger::getInstance()->logInfo ("REC MIDI AUTO-START on DAW play (cached)");
        }
        else
        {
            // Copied into the phrase's own storage, which the message thread keeps as large as
            // the take. A take that outgrew it since the message thread's last turn waits a
            // block for the room.
            double largest = -1.0;
            bool fitted = false;
            {
                const BlockSpinLock::ScopedLockType lock (phraseLock);
                fitted = recordingEngine.copyTakeToIfItFits (phrase, phraseRoom.load());
                if (fitted && ! phrase.isEmpty())
                    largest = (double) phrase.getLastEventTime();
            }

            if (! fitted)
                autoStartWaiting = true;

            if (largest >= 0.0)
            {
                const double duration = sampleRate > 0.0 ? juce::jmax (0.0, largest / sampleRate) : 0.0;
                loopStart = 0.0;
                loopEnd = duration;
                startPending = true;
                OVLogger::getInstance()->logInfo (
                    Line() << "REC MIDI AUTO-START on DAW play (from recording, dur=" << Line::fixed (duration, 2) << "s)");
            }
        }
    }

    if (block.justStopped && engine.isPlaying.load())
    {
        engine.stop();
        OVLogger::getInstance()->logInfo ("REC MIDI STOPPED (DAW stopped)");
    }
}

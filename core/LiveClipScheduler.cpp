/*
 * Keeps the live clips by generation id and plays all clips of a slot as one merged loop in that
 * slot's engine. setClip and removeClip change the map and then call rebuildSlot, which either
 * rebuilds at once or prepares an engine and queues the slot for a bar line or a sample count.
 * serveBlock takes the slots that are due and swaps their prepared engines in. If none is usable,
 * the slot is flagged, and prepareWantedRebuilds has to run before a later block can serve it. The
 * clip map, both queues and the prepared rebuilds each have their own lock, and none of these is
 * taken while another is held.
 */
#include "core/LiveClipScheduler.h"

#include "core/BarGrid.h"
#include "core/LiveLoopMerger.h"
#include "settings/LogLineBuilder.h"
#include "settings/OVLogger.h"

#include <cmath>

namespace
{
double usableRate (double rate) noexcept
{
    // Zero, negative, infinite and NaN rates fall back to 44100, so merging and the sample
    // arithmetic below always have a usable rate.
    return (rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0;
}

bool isReceiverSlot (int slot) noexcept
{
    return slot >= 0 && slot <= 4;
}

int tableIndex (int slot) noexcept
{
    // Gives index 0 for the table's first slot; callers check the slot or loop from firstSlot to
    // lastSlot.
    return slot - StreamEngineTable::firstSlot;
}

using Line = LogLineBuilder;
} // namespace

LiveClipScheduler::LiveClipScheduler (Context c) : context (c)
{
    // -1 means "not queued", since 0 is a possible sample target.
    sampleRebuildQueue.fill (-1);
}

void LiveClipScheduler::forgetEverything()
{
    // The clips go first, so a rebuild made from here on finds no old clips to merge.
    clearClips();
    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        barRebuildQueue.fill (false);
    }
    {
        const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
        sampleRebuildQueue.fill (-1);
    }
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        rebuildWaitsForPreparation[(size_t) tableIndex (slot)] = false;
        discardPreparedRebuild (slot);
    }
}

void LiveClipScheduler::releaseRetiredClips()
{
    // Released after the lock: the audio thread may be waiting for it.
    RetiredClips released;
    {
        const juce::SpinLock::ScopedLockType lock (clipsLock);
        std::swap (released, retiredClips);
    }
}

void LiveClipScheduler::stopStreamEngine (int slot, PlaybackEngine& engine)
{
    engine.stop();
    // Other slots, such as the host output, have no receiver to ask, so for them only the engine
    // is stopped.
    if (isReceiverSlot (slot))
        context.registry.requestAllNotesOff (slot);
}

std::unique_ptr<PlaybackEngine> LiveClipScheduler::makeStreamEngine() const
{
    return context.streamSet.makeEngine (usableRate (context.currentSampleRate.load()));
}

void LiveClipScheduler::serveBlock (const BlockPosition& block)
{
    // Due slots are gathered under the queue's lock and served after it is released, because
    // serving calls removeFromRebuildQueues, which takes the same lock, and a juce::SpinLock is
    // not re-entrant.
    std::array<int, StreamEngineTable::numSlots> due {};
    int numDue = 0;

    if (enabled.load())
    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        // With the transport stopped there is no bar line to wait for, so queued slots are served
        // in this block.
        if (! block.transportPlaying || block.barPhase < BarGrid::barLineTolerance)
        {
            for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
            {
                auto& queued = barRebuildQueue[(size_t) tableIndex (slot)];
                if (queued)
                {
                    queued = false;
                    due[(size_t) numDue++] = slot;
                }
            }
        }
    }

    for (int i = 0; i < numDue; ++i)
        serveQueuedRebuild (due[(size_t) i]);

    if (enabled.load())
        serveRebuildsThatWaited();

    // fetch_add returns the count before this block, so adding numSamples gives its end: 1000
    // counted and a block of 512 make 1512, and a target of 1400 is due now. The count runs on
    // while live mode is off.
    const auto samplesSoFar = runningSampleCount.fetch_add (block.numSamples) + block.numSamples;

    if (enabled.load())
    {
        numDue = 0;
        {
            const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
            for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
            {
                auto& target = sampleRebuildQueue[(size_t) tableIndex (slot)];
                // The test is "at or before", so a target that falls inside a block is served in
                // that block and one that was passed is not lost.
                if (target >= 0 && target <= samplesSoFar)
                {
                    target = -1;
                    due[(size_t) numDue++] = slot;
                }
            }
        }

        for (int i = 0; i < numDue; ++i)
            serveQueuedRebuild (due[(size_t) i]);
    }
}

void LiveClipScheduler::clearClips()
{
    const juce::SpinLock::ScopedLockType lock (clipsLock);

    // The clips are released on the message thread: this may run on the audio thread, so they
    // move over node by node, without touching the heap.
    retiredClips.merge (clipsById);
}

void LiveClipScheduler::setClip (const LiveClipState& clip)
{
    // Made before the lock is taken; a replaced clip leaves with `incoming` after it is released.
    Clips incoming;
    incoming.emplace (clip.generationId, std::make_shared<const LiveClipState> (clip));
    {
        const juce::SpinLock::ScopedLockType lock (clipsLock);
        // Swapping shared pointers, or moving a ready-made map node, keeps allocation and the
        // release of the old clip out of the locked section.
        if (const auto found = clipsById.find (clip.generationId); found != clipsById.end())
            std::swap (found->second, incoming.begin()->second);
        else
            clipsById.insert (incoming.extract (incoming.begin()));
    }

    // Called with the lock released, since the rebuild takes clipsLock again to list the slot's
    // clips.
    rebuildSlot (clip.slot, false);
}

void LiveClipScheduler::removeClip (const juce::String& generationId)
{
    int slot = 0;
    // The extracted node keeps the clip alive past the locked block, so it is freed outside it.
    Clips::node_type removed;
    {
        const juce::SpinLock::ScopedLockType lock (clipsLock);
        const auto found = clipsById.find (generationId);
        if (found != clipsById.end())
        {
            slot = found->second->slot;
            removed = clipsById.extract (found);
        }
    }

    // An unknown id leaves the node empty and no slot is rebuilt; the initial slot value of 0 is
    // not used then.
    if (! removed.empty())
        rebuildSlot (slot, false);
}

// Tests only whether the clip is in the map, so a clip whose slot still waits for its bar counts
// as well.
bool LiveClipScheduler::isClipPlaying (const juce::String& generationId) const
{
    const juce::SpinLock::ScopedLockType lock (clipsLock);
    return clipsById.find (generationId) != clipsById.end();
}

void LiveClipScheduler::removeFromRebuildQueues (int slot)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    // Cleared along with both queues, or serveRebuildsThatWaited would still serve the slot once a
    // preparation was ready.
    rebuildWaitsForPreparation[(size_t) tableIndex (slot)] = false;
    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        barRebuildQueue[(size_t) tableIndex (slot)] = false;
    }
    const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
    sampleRebuildQueue[(size_t) tableIndex (slot)] = -1;
}

bool LiveClipScheduler::isInRebuildQueue (int slot) const
{
    if (! StreamEngineTable::isValidSlot (slot))
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (barRebuildLock);
        if (barRebuildQueue[(size_t) tableIndex (slot)])
            return true;
    }
    const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
    // Any target from 0 up means queued, whether or not its time has come.
    return sampleRebuildQueue[(size_t) tableIndex (slot)] >= 0;
}

void LiveClipScheduler::rebuildSlot (int slot, bool immediate)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    // A snapshot of shared pointers: the clips stay valid through the merge even if the map
    // changes meanwhile.
    const auto clips = clipsForSlot (slot);

    if (clips.empty())
    {
        emptySlot (slot);
        return;
    }

    const double rate = usableRate (context.currentSampleRate.load());
    const double hostBpm = context.hostTempo.load();

    bool slotPlaying = false;
    bool otherPlaying = false;
    juce::int64 otherPosition = 0;
    {
        auto engines = context.streamSet.lock();
        auto* own = engines.get (slot);
        slotPlaying = own != nullptr && own->isPlaying.load();

        // Takes the first other playing engine as the phase reference; later ones are ignored.
        engines.forEach ([&] (int other, PlaybackEngine& engine)
        {
            if (! otherPlaying && other != slot && engine.isPlaying.load())
            {
                otherPlaying = true;
                otherPosition = engine.currentSamplePosition.load();
            }
        });
    }

    // Waiting is only for a slot that is silent. One already playing is rebuilt at once, so it can
    // keep its place in the loop.
    if (! immediate && ! slotPlaying)
    {
        if (context.syncToDaw.load() && context.transport.isHostPlaying())
        {
            // Stored before the slot is queued, so a block that finds the queue entry also finds
            // the engine.
            storePreparedRebuild (slot, prepareRebuild (clips));
            {
                const juce::SpinLock::ScopedLockType lock (barRebuildLock);
                barRebuildQueue[(size_t) tableIndex (slot)] = true;
            }
            OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " queued for next bar (DAW Sync)");
            return;
        }

        const double sampleRate = context.currentSampleRate.load();
        if (otherPlaying && sampleRate > 0.0 && hostBpm > 0.0)
        {
            // Length of a bar of four beats in samples: at 120 BPM and 48000 Hz, 0.5 s x 4 x 48000
            // = 96000.
            const auto bar = std::llround ((60.0 / hostBpm) * 4.0 * sampleRate);
            if (bar > 0)
            {
                const auto now = runningSampleCount.load();
                // The second modulo keeps the phase from 0 to bar - 1 even for a negative
                // position. With a bar of 96000 and the other engine at 250000, the phase is 58000
                // and the target lies 38000 samples ahead. A phase of exactly 0 waits a whole bar.
                const auto phase = ((otherPosition % bar) + bar) % bar;
                const auto target = now + bar - phase;
                storePreparedRebuild (slot, prepareRebuild (clips));
                {
                    const juce::SpinLock::ScopedLockType lock (sampleRebuildLock);
                    sampleRebuildQueue[(size_t) tableIndex (slot)] = target;
                }
                OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " phase-align queued, defer "
                                      << Line::fixed ((double) (bar - phase) / sampleRate, 3) << "s");
                return;
            }
        }
    }

    // From here the slot is rebuilt directly, so an older queued rebuild must go, or it would
    // later replace this newer one.
    removeFromRebuildQueues (slot);
    discardPreparedRebuild (slot);

    // The sources point into the clips' own MIDI, so `clips` must outlive the merge.
    std::vector<LiveLoopMerger::Clip> sources;
    for (const auto& clip : clips)
        sources.push_back ({ &clip->midi, clip->loopLengthSeconds, clip->sampleRate });

    auto merged = LiveLoopMerger::merge (sources, rate);
    // Without a loop length there is nothing to play, and an engine already in the slot is left as
    // it is.
    if (merged.windowSeconds <= 0.0)
        return;

    // The slot has one tempo, that of the first clip in the list; the other clips' tempos are not
    // used.
    const double tempo = clips.front()->tempo;
    const double window = merged.windowSeconds;
    juce::int64 preserved = 0;

    bool hasEngine = false;
    {
        auto engines = context.streamSet.lock();
        // The table is only looked at here, so that a missing engine can be built without holding
        // its lock.
        hasEngine = engines.get (slot) != nullptr;
    }

    if (! hasEngine)
    {
        // A new engine is built and started before it goes into the table.
        auto fresh = makeStreamEngine();
        fresh->playWithLoopRegion (merged.midi, 0.0, window, tempo, hostBpm);

        // The lock is held just for the installation; the engine is already running its merged
        // loop by then.
        auto engines = context.streamSet.lock();
        engines.install (slot, std::move (fresh));
    }
    else
    {
        auto engines = context.streamSet.lock();
        // Looked up again, because the table was unlocked after the first check and the engine may
        // have gone.
        if (auto* engine = engines.get (slot))
        {
            const auto windowSamples = std::llround (window * rate);
            const double previousLoop = engine->loopEndSeconds.load() - engine->loopStartSeconds.load();

            // The position is kept only if the old loop was at least as long as the new window,
            // give or take 1 ms. With a 4 s window at 48000 Hz (192000 samples) and an old
            // position of 250000, play goes on at 58000. If the new window is longer, `preserved`
            // stays 0 and no position is set.
            if (engine->isPlaying.load() && windowSamples >= 1 && previousLoop + 0.001 >= window)
                preserved = engine->currentSamplePosition.load() % windowSamples;

            engine->looping = true;
            engine->playWithLoopRegion (merged.midi, 0.0, window, tempo, hostBpm);
            if (preserved > 0)
                engine->setSamplePosition (preserved);
        }
    }

    OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " rebuilt with " << (int) clips.size()
                          << " clips, window=" << Line::fixed (window, 2) << "s tempo=" << Line::fixed (tempo, 1)
                          << " preservedPos=" << preserved);
}

// Counts in place instead of listing, so it needs no memory when a block serves a queued rebuild.
int LiveClipScheduler::countClipsForSlot (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (clipsLock);
    int count = 0;
    for (const auto& entry : clipsById)
        count += entry.second->slot == slot ? 1 : 0;
    return count;
}

void LiveClipScheduler::emptySlot (int slot)
{
    {
        auto engines = context.streamSet.lock();
        if (auto* engine = engines.get (slot))
        {
            // The engine is stopped before it leaves the table, while the reference to it is still
            // valid.
            stopStreamEngine (slot, *engine);
            engines.remove (slot);
        }
    }
    // Done after the table's lock is released, since discarding a prepared engine takes that lock
    // again to retire it.
    removeFromRebuildQueues (slot);
    discardPreparedRebuild (slot);
    OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " emptied, engine stopped");
}

LiveClipScheduler::PreparedRebuild LiveClipScheduler::prepareRebuild (const ClipList& clips) const
{
    PreparedRebuild prepared;
    // Set before the early return on purpose: ready with a null engine means "prepared, and
    // nothing to play", which swapInPreparedRebuild accepts. Not ready would send the slot back
    // for another preparation.
    prepared.ready = true;
    prepared.numClips = (int) clips.size();

    std::vector<LiveLoopMerger::Clip> sources;
    for (const auto& clip : clips)
        sources.push_back ({ &clip->midi, clip->loopLengthSeconds, clip->sampleRate });

    const auto merged = LiveLoopMerger::merge (sources, usableRate (context.currentSampleRate.load()));
    // The check for an empty list also protects the front() call below.
    if (merged.windowSeconds <= 0.0 || clips.empty())
        return prepared;

    prepared.windowSeconds = merged.windowSeconds;
    prepared.tempo = clips.front()->tempo;
    prepared.engine = makeStreamEngine();
    prepared.engine->playWithLoopRegion (merged.midi, 0.0, prepared.windowSeconds, prepared.tempo, context.hostTempo.load());
    return prepared;
}

void LiveClipScheduler::storePreparedRebuild (int slot, PreparedRebuild prepared)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
    // The replaced rebuild ends up in the parameter, which is destroyed after the lock is
    // released.
    std::swap (preparedRebuilds[(size_t) tableIndex (slot)], prepared);
}

void LiveClipScheduler::discardPreparedRebuild (int slot)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    // A default rebuild is not ready and has no engine, so the swap leaves the slot's entry marked
    // as unprepared.
    PreparedRebuild discarded;
    {
        const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
        std::swap (preparedRebuilds[(size_t) tableIndex (slot)], discarded);
    }

    // Handed back rather than released: this may run on the audio thread.
    if (discarded.engine != nullptr)
    {
        auto engines = context.streamSet.lock();
        engines.retire (slot, std::move (discarded.engine));
    }
}

void LiveClipScheduler::serveQueuedRebuild (int slot)
{
    PreparedRebuild prepared;
    {
        const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
        // The swap leaves an unready entry behind, so one preparation cannot be served twice.
        std::swap (prepared, preparedRebuilds[(size_t) tableIndex (slot)]);
    }

    // A rebuild that was discarded, or made for another rate, is not made here: the slot waits
    // for the message thread to prepare it again and is served in the first block after.
    const bool served = prepared.ready && swapInPreparedRebuild (slot, prepared);
    // Set after swapInPreparedRebuild, which may have cleared it through removeFromRebuildQueues.
    // On failure the flag keeps the slot alive although its queue entry is already gone.
    rebuildWaitsForPreparation[(size_t) tableIndex (slot)] = ! served;
    if (! served)
        rebuildPreparationWanted[(size_t) tableIndex (slot)] = true;

    // An engine is still here when its rate was wrong, when the slot had no clips left, or when
    // its run was adopted by the playing engine. It is retired rather than destroyed in this
    // block. After an installation the pointer is null.
    if (prepared.engine != nullptr)
    {
        auto engines = context.streamSet.lock();
        engines.retire (slot, std::move (prepared.engine));
    }
}

void LiveClipScheduler::serveRebuildsThatWaited()
{
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        if (! rebuildWaitsForPreparation[(size_t) tableIndex (slot)])
            continue;

        bool ready = false;
        {
            const juce::SpinLock::ScopedLockType lock (preparedRebuildLock);
            // Readiness is checked first, so a slot still being prepared does not ask for another
            // preparation in each block.
            ready = preparedRebuilds[(size_t) tableIndex (slot)].ready;
        }

        if (ready)
            serveQueuedRebuild (slot);
    }
}

void LiveClipScheduler::prepareWantedRebuilds()
{
    // Each request is cleared before its build starts, so one made during the build is served by
    // the next call. A slot with no clips gets a ready rebuild without an engine, and serving it
    // empties the slot.
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
        if (rebuildPreparationWanted[(size_t) tableIndex (slot)].exchange (false))
            storePreparedRebuild (slot, prepareRebuild (clipsForSlot (slot)));
}

LiveClipScheduler::ClipList LiveClipScheduler::clipsForSlot (int slot) const
{
    // The list's room is made before the lock is taken; the clips themselves are shared, not copied.
    ClipList clips;
    for (;;)
    {
        // Each pass adds room for at least 8 more and gives up the lock before growing again. With
        // 10 clips in the map, a first capacity of 8 is too small and the next pass makes at least
        // 16.
        clips.reserve (clips.capacity() + 8);
        const juce::SpinLock::ScopedLockType lock (clipsLock);
        // Compared with the clips of all slots, an upper bound for this one, so push_back does not
        // reallocate under the lock.
        if (clipsById.size() > clips.capacity())
            continue;

        for (const auto& [id, clip] : clipsById)
            if (clip->slot == slot)
                clips.push_back (clip);
        return clips;
    }
}

bool LiveClipScheduler::swapInPreparedRebuild (int slot, PreparedRebuild& prepared)
{
    // Counted now rather than read from the preparation, since clips may have been removed after
    // it was made.
    const int numClips = countClipsForSlot (slot);
    if (numClips == 0)
    {
        emptySlot (slot);
        return true;
    }

    // Built at another rate than the processor's now: the slot waits for one built again.
    const double rate = usableRate (context.currentSampleRate.load());
    // Returning false leaves the engine with the caller, which retires it and asks for a new one.
    if (prepared.engine != nullptr && std::abs (prepared.engine->sampleRate.load() - rate) > 1.0e-9)
        return false;

    // Reached once the preparation is known to be usable, so the slot no longer has to wait in
    // either queue.
    removeFromRebuildQueues (slot);

    // The clips have no loop: nothing plays.
    if (prepared.engine == nullptr)
        return true;

    const double window = prepared.windowSeconds;
    juce::int64 preserved = 0;
    {
        auto engines = context.streamSet.lock();
        auto* engine = engines.get (slot);
        if (engine != nullptr && std::abs (engine->sampleRate.load() - rate) > 1.0e-9)
        {
            // Made for another rate: the prepared engine takes its place instead of its run.
            stopStreamEngine (slot, *engine);
            engines.install (slot, std::move (prepared.engine));
        }
        else if (engine != nullptr)
        {
            // The same rule as in rebuildSlot: the old position, wrapped into the new window, is
            // kept when the old loop was long enough, so the loop does not jump back to its start.
            const auto windowSamples = std::llround (window * rate);
            const double previousLoop = engine->loopEndSeconds.load() - engine->loopStartSeconds.load();

            if (engine->isPlaying.load() && windowSamples >= 1 && previousLoop + 0.001 >= window)
                preserved = engine->currentSamplePosition.load() % windowSamples;

            // The playing engine takes the prepared run over, so the notes it holds are closed
            // by its own next render; the prepared engine leaves with the old events.
            engine->adoptRun (*prepared.engine, context.hostTempo.load());
            if (preserved > 0)
                engine->setSamplePosition (preserved);
        }
        else
        {
            // The slot had no engine, so the prepared one goes in as it is, with its run already
            // loaded.
            engines.install (slot, std::move (prepared.engine));
        }
    }

    OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " rebuilt with " << numClips
                          << " clips, window=" << Line::fixed (window, 2) << "s tempo=" << Line::fixed (prepared.tempo, 1)
                          << " preservedPos=" << preserved);
    return true;
}

template <typename Value, typename Measure>
Value LiveClipScheduler::measureClip (const juce::String& generationId, Measure measure) const
{
    // -1: not a live clip (or live mode off); 0: waiting in a rebuild queue for its start.
    if (! enabled.load())
        return Value (-1);

    int slot = 0;
    {
        const juce::SpinLock::ScopedLockType lock (clipsLock);
        const auto found = clipsById.find (generationId);
        if (found == clipsById.end())
            return Value (-1);
        // The slot is copied out so that `measure` runs without clipsLock held.
        slot = found->second->slot;
    }

    // A measured value wins over the queue state, so a slot that is playing and also queued
    // reports its real position.
    if (const auto measured = measure (slot))
        return *measured;

    return isInRebuildQueue (slot) ? Value (0) : Value (-1);
}

float LiveClipScheduler::getProgress (const juce::String& generationId) const
{
    // Measured per slot, so clips merged into the same slot all report the same progress.
    return measureClip<float> (generationId, [this] (int slot) { return context.playheads.streamProgress (slot); });
}

double LiveClipScheduler::getPlaybackTime (const juce::String& generationId) const
{
    return measureClip<double> (generationId, [this] (int slot) { return context.playheads.streamTime (slot); });
}

int LiveClipScheduler::getNumClips() const
{
    const juce::SpinLock::ScopedLockType lock (clipsLock);
    // Counts the clips of all slots, including those whose slot is still waiting to start.
    return (int) clipsById.size();
}

std::optional<LiveClipState> LiveClipScheduler::getClip (const juce::String& generationId) const
{
    // Holding a shared pointer keeps the clip alive for the copy below, even if it is removed from
    // the map in between.
    std::shared_ptr<const LiveClipState> clip;
    {
        const juce::SpinLock::ScopedLockType lock (clipsLock);
        if (const auto found = clipsById.find (generationId); found != clipsById.end())
            clip = found->second;
    }

    // Copied outside the lock: the clip is immutable and shared.
    if (clip == nullptr)
        return std::nullopt;
    return *clip;
}

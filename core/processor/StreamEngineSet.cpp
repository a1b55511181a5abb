/*
 * Moves playback engines from the table to their destruction without destroying them under the
 * set's lock. Every engine that leaves the table goes through retire, which puts it in the release
 * queue or, if it still owes note-offs to the host or the queue is full, among the held engines.
 * Held engines move on to the queue later, and releaseRetired frees what the queue holds. Changes
 * end with publishEnginesToRenderLocked, which refreshes the two flags that blocks read without
 * the lock.
 */
#include "core/processor/StreamEngineSet.h"

#include "core/engines/PlaybackEngine.h"
#include "core/processor/BlockEvents.h"

// Defined here, where PlaybackEngine is a complete type, as destroying the unique_ptr members
// requires.
StreamEngineSet::StreamEngineSet() = default;

StreamEngineSet::~StreamEngineSet() = default;

// The caller holds the lock, so relaxed loads are enough to compare with the last stored value,
// and a flag is written only when it changes. With an empty table and one held engine owing
// note-offs, enginesToRender is true and tableHasEngines false.
void StreamEngineSet::publishEnginesToRenderLocked() noexcept
{
    bool retiredToHost = false;
    if (numHeld > 0)
        for (const auto& entry : held)
            retiredToHost = retiredToHost || (entry.engine != nullptr && entry.releaseToHost);

    const bool hasEngines = ! table.empty();
    if (tableHasEngines.load (std::memory_order_relaxed) != hasEngines)
        tableHasEngines.store (hasEngines, std::memory_order_release);

    const bool toRender = hasEngines || retiredToHost;
    if (enginesToRender.load (std::memory_order_relaxed) != toRender)
        enginesToRender.store (toRender, std::memory_order_release);
}

void StreamEngineSet::Locked::install (int slot, EnginePtr engine)
{
    // Set here as well as in retire, which returns early when the slot was empty, though the table
    // has still changed.
    changed = true;
    retire (slot, set.table.exchange (slot, std::move (engine)));
}

void StreamEngineSet::Locked::remove (int slot)
{
    retire (slot, set.table.take (slot));
}

void StreamEngineSet::Locked::retire (int slot, EnginePtr engine)
{
    if (engine == nullptr)
        return;

    changed = true;
    const bool releaseToHost = slot < 0 && engine->hasPendingRelease();
    // An engine that owes the host note-offs skips the queue, where it could be freed before
    // rendering them. After a refused push the engine must still be owned here, since it is held
    // next.
    if (! releaseToHost && set.releases.push (engine))
        return;

    set.hold (std::move (engine), releaseToHost);
}

// Takes the first free of the 8 * 6 = 48 places. numHeld must match the number of occupied
// entries, because other methods skip the walk when it is 0.
void StreamEngineSet::hold (EnginePtr engine, bool releaseToHost) noexcept
{
    for (auto& entry : held)
    {
        if (entry.engine == nullptr)
        {
            entry = { std::move (engine), releaseToHost };
            ++numHeld;
            return;
        }
    }

    // Unreachable while every engine is made through makeEngine, which frees the queue first:
    // the engine is kept alive rather than destroyed on what may be the audio thread.
    jassertfalse;
    engine.release();
}

void StreamEngineSet::queueHeldReleases() noexcept
{
    if (numHeld == 0)
        return;

    for (auto& entry : held)
    {
        if (entry.engine == nullptr || entry.releaseToHost)
            continue;

        // A full queue ends the walk; the remaining engines stay held for a later call. A
        // successful push must empty the entry, which marks its place as free.
        if (! releases.push (entry.engine))
            return;

        --numHeld;
    }
}

void StreamEngineSet::renderRetiredToHost (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo)
{
    const BlockSpinLock::ScopedLockType locked (mutex);
    renderRetiredToHostLocked (scratch, out, numSamples, hostTempo);
    publishEnginesToRenderLocked();
}

void StreamEngineSet::renderHeldToHostLocked (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo)
{
    for (auto& entry : held)
    {
        if (entry.engine == nullptr || ! entry.releaseToHost)
            continue;

        // Cleared for each engine, or the events of the one before would be added to out again.
        scratch.clear();
        entry.engine->fillNextBlockUnderOwnerLock (scratch, numSamples, hostTempo);
        BlockEvents::addInsideBlock (out, scratch, numSamples);
        // One block is all an engine gets here; with the flag cleared, queueHeldReleases below may
        // pass it on.
        entry.releaseToHost = false;
    }

    queueHeldReleases();
}

void StreamEngineSet::releaseRetired()
{
    // Outside the lock: the audio thread never waits while engines are destroyed. Freed once
    // before the held engines move into the queue, so that a full queue makes room for them.
    releases.releaseAll();

    {
        const BlockSpinLock::ScopedLockType locked (mutex);
        queueHeldReleases();
        publishEnginesToRenderLocked();
    }

    // Frees the engines that have just moved from the held places into the queue.
    releases.releaseAll();
}

int StreamEngineSet::getNumRetired() const
{
    // Engines move from held to queued under this lock, so none is counted twice or missed on the
    // way.
    const BlockSpinLock::ScopedLockType locked (mutex);
    return numHeld + releases.getNumWaiting();
}

std::unique_ptr<PlaybackEngine> StreamEngineSet::makeEngine (double sampleRate)
{
    releaseRetired();

    auto engine = std::make_unique<PlaybackEngine>();
    engine->sampleRate = sampleRate;
    engine->looping = true;
    return engine;
}

std::unique_ptr<PlaybackEngine> StreamEngineSet::makeLoadedEngine (double sampleRate, const juce::MidiBuffer& midi, double tempo,
                                                                   double windowSeconds, double hostTempo)
{
    auto engine = makeEngine (sampleRate);
    // A window of 8.0 loops the region from 0.0 to 8.0; zero or a negative value plays without a
    // region.
    if (windowSeconds > 0.0)
        engine->playWithLoopRegion (midi, 0.0, windowSeconds, tempo, hostTempo);
    else
        engine->play (midi, tempo, hostTempo);
    return engine;
}

/*
 * Keeps engines in a slot table and destroys them only after they have passed through a retired
 * list. One spin lock guards both: install() and remove() push the old engine onto the list,
 * renderRetiredToHost() gives those that still owe note-offs one last block, and releaseRetired()
 * lets the finished ones go. The push must not allocate, so makeEngine() reserves room beforehand.
 * Both list rebuilds allocate before they take the lock, then measure the list again inside it,
 * since it may have grown meanwhile.
 */
#include "core/StreamEngineSet.h"

#include "core/PlaybackEngine.h"

namespace
{
/** Adds the events of `source` that lie inside a block of `numSamples`. */
void addEventsInsideBlock (juce::MidiBuffer& destination, const juce::MidiBuffer& source, int numSamples)
{
    // Positions run from 0 to numSamples - 1: in a block of 512, an event at 512 is left out.
    for (const auto metadata : source)
        if (metadata.samplePosition >= 0 && metadata.samplePosition < numSamples)
            destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}
} // namespace

StreamEngineSet::StreamEngineSet()
{
    // Room for twice `retiredRoom` means reserveRetiredRoom() has to grow the list only once more
    // than `retiredRoom` engines are waiting.
    retired.reserve (2 * retiredRoom);
}

// Defined here because deleting the engines needs the complete PlaybackEngine type, which the
// header only declares.
StreamEngineSet::~StreamEngineSet() = default;

StreamEngineSet::Locked::Locked (StreamEngineSet& owner) : set (owner), lock (owner.mutex) {}

void StreamEngineSet::Locked::install (int slot, EnginePtr engine)
{
    retire (slot, set.table.exchange (slot, std::move (engine)));
}

void StreamEngineSet::Locked::remove (int slot)
{
    retire (slot, set.table.take (slot));
}

void StreamEngineSet::Locked::retire (int slot, EnginePtr engine)
{
    // Nothing was in the slot, as on a first install.
    if (engine == nullptr)
        return;

    // Within the room reserved on the message thread: the push never reallocates on the audio thread.
    const bool releaseToHost = slot < 0 && engine->hasPendingRelease();
    set.retired.push_back ({ std::move (engine), releaseToHost });

    // An engine that still owes the host its note-offs asks for release later, from
    // renderRetiredToHost().
    if (! releaseToHost)
        set.releaseRequested = true;
}

void StreamEngineSet::renderRetiredToHost (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo)
{
    const juce::SpinLock::ScopedLockType locked (mutex);

    for (auto& entry : retired)
    {
        if (entry.engine == nullptr || ! entry.releaseToHost)
            continue;

        // Without this, the events of the engine before would be added to `out` again.
        scratch.clear();
        entry.engine->fillNextBlock (scratch, numSamples, hostTempo);
        addEventsInsideBlock (out, scratch, numSamples);
        entry.releaseToHost = false;
        releaseRequested = true;
    }
}

// The caller holds the lock and has reserved `destination`, so no push allocates. Moved entries
// stay behind in `retired` as empty shells, which is why callers swap the lists next.
void StreamEngineSet::moveInto (std::vector<RetiredEngine>& destination, bool keepOnlyHostReleases)
{
    for (auto& entry : retired)
        if (entry.engine != nullptr && (! keepOnlyHostReleases || entry.releaseToHost))
            destination.push_back (std::move (entry));
}

void StreamEngineSet::reserveRetiredRoom()
{
    for (;;)
    {
        size_t needed = 0;
        {
            const juce::SpinLock::ScopedLockType locked (mutex);
            needed = retired.size() + retiredRoom;
            if (retired.capacity() >= needed)
                return;
        }

        // Grown outside the lock; the engines only move across, and the old storage goes with `larger`.
        std::vector<RetiredEngine> larger;
        larger.reserve (2 * needed);

        const juce::SpinLock::ScopedLockType locked (mutex);
        // Engines may have been retired between the two locks; if the new storage is now too
        // small, start over.
        if (larger.capacity() < retired.size() + retiredRoom)
            continue;

        moveInto (larger, false);
        std::swap (retired, larger);
        return;
    }
}

void StreamEngineSet::releaseRetired()
{
    // Declared before any lock so that it is destroyed after the last one is released: engine
    // destructors then run without holding up the audio thread.
    std::vector<RetiredEngine> released;

    for (;;)
    {
        size_t capacity = 0;
        {
            const juce::SpinLock::ScopedLockType locked (mutex);
            capacity = retired.capacity();
        }

        std::vector<RetiredEngine> kept;
        // The new list takes over the full capacity, or the swap would give away room already
        // reserved.
        kept.reserve (capacity);

        const juce::SpinLock::ScopedLockType locked (mutex);
        if (kept.capacity() < retired.capacity())
            continue;

        // The engines still closing notes on the host output stay; the rest leave with `released`.
        moveInto (kept, true);
        std::swap (retired, kept);
        released = std::move (kept);
        break;
    }
}

std::unique_ptr<PlaybackEngine> StreamEngineSet::makeEngine (double sampleRate)
{
    reserveRetiredRoom();

    auto engine = std::make_unique<PlaybackEngine>();
    engine->sampleRate = sampleRate;
    engine->looping = true;
    return engine;
}

std::unique_ptr<PlaybackEngine> StreamEngineSet::makeLoadedEngine (double sampleRate, const juce::MidiBuffer& midi, double tempo,
                                                                   double windowSeconds, double hostTempo)
{
    auto engine = makeEngine (sampleRate);
    if (windowSeconds > 0.0)
        engine->playWithLoopRegion (midi, 0.0, windowSeconds, tempo, hostTempo);
    else
        engine->play (midi, tempo, hostTempo);
    return engine;
}

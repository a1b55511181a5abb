#pragma once

#include "core/engines/BlockSpinLock.h"
#include "core/processor/HandOffQueue.h"
#include "core/processor/StreamEngineTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

class PlaybackEngine;

/** The engines of the parallel streams and live clips (one per destination) and the engines
    taken out of them that wait to be released.

    The audio thread renders the table and may take engines out of it (a stop, a start that
    replaces them); it never destroys one. A replaced engine goes into the release queue, which
    the message thread empties and frees outside the set's lock. An engine retired from the host
    output first waits among the held engines to render its closing note-offs there once more;
    an engine that finds the queue full waits there too, until the queue has room again. The
    message thread empties the queue before it makes an engine, so the engines alive never
    outnumber the places that can hold them.

    Lock order: the set's lock before any engine's own lock. An engine in the set, in the table
    or held, is reached only through the set's lock (Locked, read), and one made for it is used
    by no one else before it is installed: so the block renders them without their own locks.
*/
class StreamEngineSet
{
public:
    using EnginePtr = std::unique_ptr<PlaybackEngine>;

    StreamEngineSet();
    ~StreamEngineSet();

    /** The table under the set's lock, for as long as the accessor lives. */
    class Locked
    {
    public:
        explicit Locked (StreamEngineSet& owner) : set (owner), lock (owner.mutex) {}

        // Still under the lock, which is released after this body. The flags change only with
        // the table or the held engines, which most holders (every block) leave as they were.
        ~Locked()
        {
            if (changed)
                set.publishEnginesToRenderLocked();
        }

        PlaybackEngine* get (int slot) const noexcept { return set.table.get (slot); }
        bool empty() const noexcept { return set.table.empty(); }

        template <typename Function> void forEach (Function&& f) const { set.table.forEach (std::forward<Function> (f)); }

        /** Puts `engine` under `slot`; the engine it replaces is retired. */
        void install (int slot, EnginePtr engine);

        /** Takes the engine of `slot` out of the table and retires it. */
        void remove (int slot);

        /** Hands an engine that is no longer in the table over for release. */
        void retire (int slot, EnginePtr engine);

        /** renderRetiredToHost under this lock, so a block takes the set's lock once. */
        void renderRetiredToHost (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo)
        {
            changed = set.renderRetiredToHostLocked (scratch, out, numSamples, hostTempo) || changed;
        }

    private:
        StreamEngineSet& set;
        BlockSpinLock::ScopedLockType lock;
        bool changed = false;
    };

    Locked lock() { return Locked (*this); }

    /** False while the table holds no engine and no retired engine waits to render its closing
        notes: as of the last release of the lock, so a block that finds it false has nothing to
        render and need not take the lock (audio thread). */
    bool hasEnginesToRender() const noexcept { return enginesToRender.load (std::memory_order_acquire); }

    /** Whether the table holds an engine, as of the last release of the lock: a block that only
        asks this need not take the lock (audio thread). */
    bool hasTableEngines() const noexcept { return tableHasEngines.load (std::memory_order_acquire); }

    /** Calls `f (const StreamEngineTable&)` under the lock and returns what it returns. */
    template <typename Function> auto read (Function&& f) const
    {
        const BlockSpinLock::ScopedLockType locked (mutex);
        return f (static_cast<const StreamEngineTable&> (table));
    }

    /** Renders the closing note-offs of engines retired from the host output into `out`, at
        offsets inside the block (audio thread). */
    void renderRetiredToHost (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo);

    /** A looping engine at `sampleRate`, the engines waiting for release freed first: the audio
        thread may retire any engine it is given (message thread). */
    std::unique_ptr<PlaybackEngine> makeEngine (double sampleRate);

    /** The same, playing `midi` from its start: looping over `windowSeconds` when that is
        positive, else once (message thread). */
    std::unique_ptr<PlaybackEngine> makeLoadedEngine (double sampleRate, const juce::MidiBuffer& midi, double tempo, double windowSeconds,
                                                      double hostTempo);

    /** Frees the retired engines that have nothing left to render (message thread). */
    void releaseRetired();

    /** Retired engines not freed yet, held or queued. */
    int getNumRetired() const;

    /** The places for retired engines, in the queue and among the held ones alike: the table, an
        armed group and the queued rebuilds can all be retired at once, a start brings a table's
        worth more, and as many again may wait from before the message thread's last turn. */
    static constexpr int retiredRoom = 8 * StreamEngineTable::numSlots;

private:
    struct HeldEngine
    {
        EnginePtr engine;
        bool releaseToHost = false;
    };

    void hold (EnginePtr engine, bool releaseToHost) noexcept;
    /** Under the lock; true when there were held engines to look at (they may have changed).
        Inline: most blocks find none held. */
    bool renderRetiredToHostLocked (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo)
    {
        if (numHeld == 0)
            return false;

        renderHeldToHostLocked (scratch, out, numSamples, hostTempo);
        return true;
    }
    void renderHeldToHostLocked (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo);
    void publishEnginesToRenderLocked() noexcept;
    void queueHeldReleases() noexcept;

    mutable BlockSpinLock mutex;
    StreamEngineTable table;
    std::array<HeldEngine, (size_t) retiredRoom> held;
    int numHeld = 0;
    HandOffQueue<PlaybackEngine> releases { retiredRoom };
    std::atomic<bool> enginesToRender { false };
    std::atomic<bool> tableHasEngines { false };

    JUCE_DECLARE_NON_COPYABLE (StreamEngineSet)
};

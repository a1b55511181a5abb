#pragma once

#include "core/StreamEngineTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class PlaybackEngine;

/** The engines of the parallel streams and live clips (one per destination) and the engines
    taken out of them that wait to be released.

    The audio thread renders the table and may take engines out of it (a stop, a start that
    replaces them); it never destroys one. A replaced engine goes to the retired list, which the
    message thread empties; the list always has room for every engine the audio thread could
    retire before the message thread's next turn, because every message-thread operation that
    makes engines reserves that room first. An engine retired from the host output renders its
    closing note-offs there once more before it may go.

    Lock order: the set's lock before any engine's own lock.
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
        explicit Locked (StreamEngineSet& owner);

        PlaybackEngine* get (int slot) const noexcept { return set.table.get (slot); }
        bool empty() const noexcept { return set.table.empty(); }

        template <typename Function>
        void forEach (Function&& f) const { set.table.forEach (std::forward<Function> (f)); }

        /** Puts `engine` under `slot`; the engine it replaces is retired. */
        void install (int slot, EnginePtr engine);

        /** Takes the engine of `slot` out of the table and retires it. */
        void remove (int slot);

        /** Hands an engine that is no longer in the table over for release. */
        void retire (int slot, EnginePtr engine);

    private:
        StreamEngineSet& set;
        juce::SpinLock::ScopedLockType lock;
    };

    Locked lock() { return Locked (*this); }

    /** Calls `f (const StreamEngineTable&)` under the lock and returns what it returns. */
    template <typename Function>
    auto read (Function&& f) const
    {
        const juce::SpinLock::ScopedLockType locked (mutex);
        return f (static_cast<const StreamEngineTable&> (table));
    }

    /** Renders the closing note-offs of engines retired from the host output into `out`, at
        offsets inside the block (audio thread). */
    void renderRetiredToHost (juce::MidiBuffer& scratch, juce::MidiBuffer& out, int numSamples, double hostTempo);

    /** Makes room in the retired list for every engine the audio thread could retire before
        the message thread's next turn (message thread). */
    void reserveRetiredRoom();

    /** A looping engine at `sampleRate`, its place in the retired list made first: the audio
        thread may retire any engine it is given (message thread). */
    std::unique_ptr<PlaybackEngine> makeEngine (double sampleRate);

    /** The same, playing `midi` from its start: looping over `windowSeconds` when that is
        positive, else once (message thread). */
    std::unique_ptr<PlaybackEngine> makeLoadedEngine (double sampleRate, const juce::MidiBuffer& midi, double tempo,
                                                      double windowSeconds, double hostTempo);

    /** Releases the retired engines that have nothing left to render (message thread). */
    void releaseRetired();

    /** True once since the audio thread retired an engine that may now be released. */
    bool takeReleaseRequest() noexcept { return releaseRequested.exchange (false); }

    /** The room reserved beyond the engines already retired: the table, an armed group and the
        queued rebuilds can all be retired at once, and a start brings a table's worth more. */
    static constexpr size_t retiredRoom = 4 * (size_t) StreamEngineTable::numSlots;

private:
    struct RetiredEngine
    {
        EnginePtr engine;
        bool releaseToHost = false;
    };

    void moveInto (std::vector<RetiredEngine>& destination, bool keepOnlyHostReleases);

    mutable juce::SpinLock mutex;
    StreamEngineTable table;
    std::vector<RetiredEngine> retired;
    std::atomic<bool> releaseRequested { false };

    JUCE_DECLARE_NON_COPYABLE (StreamEngineSet)
};

#pragma once

#include "core/engines/PlaybackEngine.h"
#include "core/processor/HandOffQueue.h"
#include "core/processor/HostTransportReader.h"
#include "core/processor/PlayheadQueries.h"
#include "core/processor/StreamEngineSet.h"
#include "core/processor/StreamEngineTable.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

/** One live clip: a generation switched on in live mode. */
struct LiveClipState
{
    juce::String generationId;
    juce::MidiBuffer midi; ///< the clip's loop region, sample-timed from 0
    double tempo = 120.0;
    double loopLengthSeconds = 4.0;
    int slot = -1;           ///< -1 host output, 0 to 4 receiver slot
    double sampleRate = 0.0; ///< rate of `midi`'s sample times; 0 means the processor's
};

/** Live mode: the clips switched on per destination, merged into one looping stream engine per
    destination, and the rebuilds of those engines, at once or queued for the next bar line (DAW
    sync with the host playing) or for the sample where the destination's bar comes round (in
    phase with another playing stream).

    The clips belong to the message thread alone. Every rebuild is one owned order made there:
    the clips merged and loaded into an engine (or none, when they have no loop), the slot, when
    it is due and a serial. A rebuild due at once is applied by the message thread itself; a
    queued one travels to the audio thread through a hand-off queue and waits in the audio
    thread's own per-slot storage, where a newer order for the slot replaces it. When it comes
    due the audio thread swaps its engine in, or lets the slot's playing engine take its run over
    keeping the phase. Every order goes back through a second queue, with whatever engine it
    still holds, for the message thread to destroy on its next turn: the audio thread only moves
    pointers.

    The message thread says which order of a slot is wanted (its serial) and how often the clips
    were cleared; both are atomics that the stream engines' lock orders against the table's
    changes, so an order overtaken by a later change never reaches the table. An order made for
    another rate than the processor's when it comes due is not built again on the audio thread:
    the slot waits for the message thread to build it again, which applies it at once. A stop
    on the audio thread asks for the clips to be cleared; the message thread clears them on its
    next turn, and meanwhile every query answers as if they were gone. */
class LiveClipScheduler
{
public:
    /** What the scheduler reads of the processor. */
    struct Context
    {
        StreamEngineSet& streamSet;
        SharedReceiverRegistry& registry;
        const HostTransportReader& transport;
        const PlayheadQueries& playheads;
        const std::atomic<double>& currentSampleRate;
        const std::atomic<double>& hostTempo;
        const std::atomic<bool>& syncToDaw;
    };

    explicit LiveClipScheduler (Context context);
    ~LiveClipScheduler();

    //==============================================================================
    // Message thread.
    /** Switches live mode; false when it already was so. */
    bool exchangeEnabled (bool shouldBeEnabled) noexcept { return enabled.exchange (shouldBeEnabled) != shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Leaving live mode: every clip goes, and every rebuild still on its way is called off. */
    void forgetEverything();

    /** Inserts or replaces a clip under its generation id and rebuilds its slot. */
    void setClip (const LiveClipState& clip);
    void removeClip (const juce::String& generationId);
    bool isClipPlaying (const juce::String& generationId) const;
    void rebuildSlot (int slot, bool immediate);

    /** The message thread's turn: clears the clips a stop asked to clear, destroys the orders the
        audio thread handed back, sends the orders that found the queue full, and builds again the
        rebuilds that came due at another rate. */
    void serveMessageThreadTurn();

    int countClipsForSlot (int slot) const;

    /** The number of clips switched on. */
    int getNumClips() const;

    /** A copy of the clip of this generation; nothing when it is not on. */
    std::optional<LiveClipState> getClip (const juce::String& generationId) const;

    /** -1: not a live clip (or live mode off); 0: waiting in a rebuild queue for its start. */
    float getProgress (const juce::String& generationId) const;
    double getPlaybackTime (const juce::String& generationId) const;

    /** Rebuild orders made so far, and those destroyed on the message thread and elsewhere. */
    struct OrderCounts
    {
        int made = 0;
        int destroyedOnMessageThread = 0;
        int destroyedElsewhere = 0;

        int alive() const noexcept { return made - destroyedOnMessageThread - destroyedElsewhere; }
    };

    OrderCounts getOrderCounts() const noexcept;

    /** Orders the queue to the audio thread can hold at once. */
    static constexpr int orderRoom = 64;

    //==============================================================================
    // Any thread.
    /** Asks for every clip to go, without touching the heap: queries answer at once as if they
        were gone, the message thread clears them on its next turn, and a queued rebuild made from
        them empties its slot when it comes due. */
    void clearClips() noexcept;

    /** Samples rendered so far. */
    juce::int64 getRunningSampleCount() const noexcept { return runningSampleCount.load(); }

    //==============================================================================
    // Audio thread.
    /** Takes the orders sent since the last block and serves those due in this block, and
        counts its samples. */
    void serveBlock (const BlockPosition&);

private:
    enum class Due
    {
        now,
        atBarLine,
        atSample
    };

    /** One rebuild of one slot, made on the message thread. */
    struct Order
    {
        explicit Order (std::atomic<int>& destroyedOnMessageThreadCount, std::atomic<int>& destroyedElsewhereCount) noexcept
            : destroyedOnMessageThread (destroyedOnMessageThreadCount),
              destroyedElsewhere (destroyedElsewhereCount)
        {
        }
        ~Order();

        int slot = 0;
        Due due = Due::now;
        juce::int64 targetSample = 0; ///< for Due::atSample, on the running sample count
        std::uint64_t serial = 0;
        std::uint64_t clipsCleared = 0;         ///< how often the clips had been cleared when it was made
        std::unique_ptr<PlaybackEngine> engine; ///< null: the clips have no loop, nothing plays
        int numClips = 0;
        double windowSeconds = 0.0;
        double tempo = 120.0;

        std::atomic<int>& destroyedOnMessageThread;
        std::atomic<int>& destroyedElsewhere;

        JUCE_DECLARE_NON_COPYABLE (Order)
    };

    using OrderPtr = std::unique_ptr<Order>;
    using ClipList = std::vector<const LiveClipState*>;

    enum class Outcome
    {
        rebuilt,
        noLoop,
        emptied,
        overtaken,
        madeForAnotherRate
    };

    // Message thread.
    void clearClipsIfAsked();
    ClipList clipsForSlot (int slot) const;
    OrderPtr makeOrder (int slot, const ClipList& clips, std::uint64_t clipsCleared);
    void rebuildAtOnce (int slot, const ClipList& clips, std::uint64_t clipsCleared);
    void queueOrder (OrderPtr order);
    void sendUnsentOrders();
    void emptySlot (int slot);
    void callOffOrders (int slot);
    void releaseUsedOrders();
    void buildAgainWhereAsked();
    bool isWaiting (int slot) const;

    template <typename Value, typename Measure> Value measureClip (const juce::String& generationId, Measure measure) const;

    // Audio thread.
    void takeSentOrders() noexcept;
    void dropOvertakenOrders() noexcept;
    void serveDue (Due due, juce::int64 samplesSoFar) noexcept;
    void serve (OrderPtr order) noexcept;

    // Either thread, under no lock of the caller.
    Outcome apply (Order& order, juce::int64& preserved) noexcept;
    void logOutcome (Outcome, const Order&, juce::int64 preserved) const;
    /** Empties a held entry of pendingOrders and hands its order over. */
    OrderPtr takePending (OrderPtr& pending) noexcept;
    void stopStreamEngine (int slot, PlaybackEngine& engine);
    void removeStreamEngine (StreamEngineSet::Locked& engines, int slot);

    Context context;
    std::atomic<bool> enabled { false };
    std::atomic<juce::int64> runningSampleCount { 0 };

    // Message thread only.
    std::map<juce::String, LiveClipState> clipsById;
    std::array<OrderPtr, StreamEngineTable::numSlots> unsentOrders;         ///< the newest order of a slot that found no room
    std::array<std::uint64_t, StreamEngineTable::numSlots> queuedSerial {}; ///< the slot's queued order; 0: none
    std::uint64_t lastSerial = 0;
    int ordersOut = 0; ///< sent and not yet handed back

    // Audio thread only.
    std::array<OrderPtr, StreamEngineTable::numSlots> pendingOrders;
    int numPending = 0; ///< the entries of pendingOrders that hold an order

    // Written by one thread, read by the other.
    std::array<std::atomic<std::uint64_t>, StreamEngineTable::numSlots> wantedSerial {};
    std::array<std::atomic<std::uint64_t>, StreamEngineTable::numSlots> finishedSerial {};
    std::array<std::atomic<std::uint64_t>, StreamEngineTable::numSlots> buildAgainSerial {};
    std::atomic<std::uint64_t> timesCleared { 0 };
    std::atomic<bool> clearAsked { false };

    std::atomic<int> ordersMade { 0 };
    std::atomic<int> ordersDestroyedOnMessageThread { 0 };
    std::atomic<int> ordersDestroyedElsewhere { 0 };

    // Every order sent comes back exactly once, and no more are sent than the way back holds.
    static constexpr int returnRoom = orderRoom + StreamEngineTable::numSlots;
    HandOffQueue<Order> sentOrders { orderRoom };
    HandOffQueue<Order> usedOrders { returnRoom };

    JUCE_DECLARE_NON_COPYABLE (LiveClipScheduler)
};

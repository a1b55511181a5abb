#pragma once

#include "core/HostTransportReader.h"
#include "core/PlaybackEngine.h"
#include "core/PlayheadQueries.h"
#include "core/StreamEngineSet.h"
#include "core/StreamEngineTable.h"
#include "receiver/SharedReceiverRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

/** One live clip: a generation switched on in live mode. */
struct LiveClipState
{
    juce::String generationId;
    juce::MidiBuffer midi;               ///< the clip's loop region, sample-timed from 0
    double tempo = 120.0;
    double loopLengthSeconds = 4.0;
    int slot = -1;                       ///< -1 host output, 0 to 4 receiver slot
    double sampleRate = 0.0;             ///< rate of `midi`'s sample times; 0 means the processor's
};

/** Live mode: the clips switched on per destination, merged into one looping stream engine per
    destination, and the rebuilds of those engines, at once or queued for the next bar line (DAW
    sync with the host playing) or for the sample where the destination's bar comes round (in
    phase with another playing stream).

    A queued rebuild is merged and loaded into an engine when it is queued; the audio thread only
    swaps that engine in when it comes due (or lets the slot's playing engine take over its run,
    keeping the phase) and hands the replaced one back for release. A rebuild that was discarded
    or made for another rate is never made on the audio thread: the slot waits for the message
    thread to prepare it again and is served in the first block after.

    Clips are shared, immutable records: lists of them copy pointers, never MIDI, under a lock.
    Lock order: none of this component's locks is held while the stream engines' lock is taken. */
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

    //==============================================================================
    // Message thread.
    /** Switches live mode; false when it already was so. */
    bool exchangeEnabled (bool shouldBeEnabled) noexcept { return enabled.exchange (shouldBeEnabled) != shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Leaving live mode: every clip, queued rebuild and prepared engine goes. */
    void forgetEverything();

    /** Inserts or replaces a clip under its generation id and rebuilds its slot. */
    void setClip (const LiveClipState& clip);
    void removeClip (const juce::String& generationId);
    bool isClipPlaying (const juce::String& generationId) const;
    void rebuildSlot (int slot, bool immediate);

    /** Builds the rebuilds the audio thread asked for. */
    void prepareWantedRebuilds();

    /** Releases the clips that clearClips() set aside. */
    void releaseRetiredClips();

    //==============================================================================
    // Any thread.
    /** Sets every clip aside for release on the message thread, without touching the heap. */
    void clearClips();

    int countClipsForSlot (int slot) const;

    /** The number of clips switched on. */
    int getNumClips() const;

    /** A copy of the clip of this generation; nothing when it is not on. */
    std::optional<LiveClipState> getClip (const juce::String& generationId) const;

    /** -1: not a live clip (or live mode off); 0: waiting in a rebuild queue for its start. */
    float getProgress (const juce::String& generationId) const;
    double getPlaybackTime (const juce::String& generationId) const;

    /** Samples rendered so far. */
    juce::int64 getRunningSampleCount() const noexcept { return runningSampleCount.load(); }

    //==============================================================================
    // Audio thread.
    /** Serves the rebuilds due in this block and counts its samples. */
    void serveBlock (const BlockPosition&);

private:
    using ClipList = std::vector<std::shared_ptr<const LiveClipState>>;
    using Clips = std::map<juce::String, std::shared_ptr<const LiveClipState>>;
    using RetiredClips = std::multimap<juce::String, std::shared_ptr<const LiveClipState>>;

    /** A queued rebuild, merged and loaded into an engine when it was queued. */
    struct PreparedRebuild
    {
        std::unique_ptr<PlaybackEngine> engine;  ///< null with `ready`: the clips have no loop
        int numClips = 0;
        double windowSeconds = 0.0;
        double tempo = 120.0;
        bool ready = false;
    };

    PreparedRebuild prepareRebuild (const ClipList& clips) const;
    void storePreparedRebuild (int slot, PreparedRebuild prepared);
    void discardPreparedRebuild (int slot);
    void serveQueuedRebuild (int slot);
    void serveRebuildsThatWaited();
    ClipList clipsForSlot (int slot) const;
    bool swapInPreparedRebuild (int slot, PreparedRebuild& prepared);
    void emptySlot (int slot);
    void removeFromRebuildQueues (int slot);
    bool isInRebuildQueue (int slot) const;
    void stopStreamEngine (int slot, PlaybackEngine& engine);
    std::unique_ptr<PlaybackEngine> makeStreamEngine() const;

    template <typename Value, typename Measure>
    Value measureClip (const juce::String& generationId, Measure measure) const;

    Context context;
    std::atomic<bool> enabled { false };
    std::atomic<juce::int64> runningSampleCount { 0 };

    mutable juce::SpinLock clipsLock;
    Clips clipsById;
    RetiredClips retiredClips;
    mutable juce::SpinLock barRebuildLock;
    std::array<bool, StreamEngineTable::numSlots> barRebuildQueue {};
    mutable juce::SpinLock sampleRebuildLock;
    std::array<juce::int64, StreamEngineTable::numSlots> sampleRebuildQueue {};  // -1: not queued
    juce::SpinLock preparedRebuildLock;
    std::array<PreparedRebuild, StreamEngineTable::numSlots> preparedRebuilds;
    std::array<std::atomic<bool>, StreamEngineTable::numSlots> rebuildPreparationWanted {};
    std::array<std::atomic<bool>, StreamEngineTable::numSlots> rebuildWaitsForPreparation {};

    JUCE_DECLARE_NON_COPYABLE (LiveClipScheduler)
};

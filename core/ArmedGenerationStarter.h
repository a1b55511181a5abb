#pragma once

#include "core/ArmedGenerationIds.h"
#include "core/HostTransportReader.h"
#include "core/PlaybackEngine.h"
#include "core/StreamEngineSet.h"
#include "core/StreamEngineTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

/** What is armed for the next start (one generation, or a group of parallel streams) and the
    request to start it: at the bar line, in the next block or when the playing loop comes round.

    Everything a start needs is made on the message thread when the start is arranged: the armed
    generation's run at the processor's rate (with the generation engine's room for it), and the
    armed group's engines with their runs loaded. A block only copies the run or takes the
    engines. A group whose engines are missing or were made for another rate is never built on
    the audio thread: the start waits a block, the message thread's next turn builds them, and
    the start comes in the first block after.

    The armed material is guarded by a spin lock held only for swaps and copies; the requests
    are atomics. */
class ArmedGenerationStarter
{
public:
    /** One destination's buffer of a group: (MIDI, slot), slot -1 being the host output. */
    using Stream = std::pair<juce::MidiBuffer, int>;

    /** When the armed generation (or group) starts once asked. */
    enum class When { atBarLine, inNextBlock, atLoopEnd };

    struct Context
    {
        PlaybackEngine& generationEngine;
        StreamEngineSet& streamSet;
        ArmedGenerationIds& ids;
        const std::atomic<double>& currentSampleRate;
        const std::atomic<double>& hostTempo;
    };

    explicit ArmedGenerationStarter (Context context) noexcept : context (context) {}

    //==============================================================================
    // Message thread.
    /** Arms one generation (its MIDI at `sourceRate`); nothing starts until asked. */
    void armGeneration (const juce::MidiBuffer& midi, double tempo, double loopLengthSeconds,
                        const juce::String& generationId, int targetSlot, double sourceRate);

    /** Arms a group (its slots already claimed) and asks for its start at the next bar line. */
    void armGroup (std::vector<Stream> streams, double tempo, double windowSeconds);

    /** Disarms: empties the armed buffers and ids. */
    void clear();

    /** Makes the armed generation's run for the rate the blocks will run at. */
    void convertToRate (double rate);

    /** Builds the armed group's engines when they are missing or were made for another rate. */
    void prepareGroupAgain();

    /** Builds them when the audio thread asked for it. */
    void prepareGroupIfAsked();

    //==============================================================================
    // Any thread.
    void requestStart (When when) noexcept;
    bool isStartRequested() const noexcept { return startRequested.load(); }

    /** The start is dropped, and a switch at the loop's end with it. */
    void cancelStart() noexcept;

    /** Asks for the start when a generation is armed (`orGroup`: or a group). */
    void requestStartIfArmed (bool orGroup);

    /** True while something armed goes to `slot`. */
    bool isArmedFor (int slot) const;

    //==============================================================================
    // Audio thread.
    /** What this block starts, if anything. */
    enum class Due { nothing, generation, group };

    struct Decision
    {
        Due due = Due::nothing;
        bool immediately = false;       ///< asked for the next block
        bool switchedAtLoopEnd = false;
    };

    /** Decides the start of this block: a stale request in live mode is dropped (and logged); a
        switch at the loop's end waits for `loopRestarted` while the generation plays; anything
        else starts at once while the host is stopped, when asked for the next block, or at the
        bar line. */
    Decision takeDueStart (const BlockPosition&, bool liveMode, bool loopRestarted);

    /** The armed generation's target slot. */
    int getTargetSlot() const;

    struct StartedGeneration
    {
        double tempo = 120.0;
        double loopSeconds = 0.0;
        int slot = -1;
    };

    /** Starts the armed generation's run in the generation engine (it only copies events) and
        names it the playing one; `beforeStart` runs under the lock, just before. */
    template <typename BeforeStart>
    StartedGeneration startGeneration (double blockTempo, BeforeStart&& beforeStart)
    {
        const juce::SpinLock::ScopedLockType lock (armedLock);
        StartedGeneration started { armed.tempo, armed.loopLengthSeconds, armed.targetSlot };
        beforeStart (started.slot);
        context.generationEngine.playWithLoopRegion (armed.playable, 0.0, started.loopSeconds, started.tempo, blockTempo);
        context.ids.setPlaying (armed.idSerial);
        return started;
    }

    /** The armed group's engines, one per table slot, with the number of streams; false (and
        the start delayed by a block while the message thread builds them) when they are missing
        or were made for another rate. */
    struct Group
    {
        std::array<std::unique_ptr<PlaybackEngine>, (size_t) StreamEngineTable::numSlots> engines;
        int numStreams = 0;
    };

    bool takeGroup (Group& group);

    /** The request has been served. */
    void finishStart() noexcept { startRequested = false; }

private:
    struct Armed
    {
        juce::MidiBuffer midi;               ///< the armed generation's loop region; empty for a group
        juce::MidiBuffer playable;           ///< `midi` at the processor's rate, as the start plays it
        juce::uint64 idSerial = 0;           ///< names the generation's id; 0 for a group
        double tempo = 120.0;                ///< tempo (BPM) the buffers were made at
        double loopLengthSeconds = 4.0;
        int targetSlot = -1;                 ///< receiver slot 0 to 4, or -1 for the host output
        std::vector<Stream> parallelStreams; ///< the armed group; empty for a single generation
        double sampleRate = 0.0;             ///< rate of the buffers' sample times; 0 means the processor's
    };

    struct PreparedGroup
    {
        Group group;
        double sampleRate = 0.0;  ///< rate the engines were built at
        bool ready = false;
    };

    PreparedGroup prepareGroup (const std::vector<Stream>& streams, double tempo, double windowSeconds, double streamsRate) const;
    void discardPreparedGroup();
    double processorRate() const noexcept;

    Context context;

    mutable juce::SpinLock armedLock;
    Armed armed;

    // The armed group's engines, under armedLock; the serial tells a preparation made from an
    // older arming from the current one.
    PreparedGroup preparedGroup;
    juce::uint64 groupArmSerial = 0;
    std::atomic<bool> groupPreparationNeeded { false };

    std::atomic<bool> startRequested { false };
    std::atomic<bool> startInNextBlock { false };
    std::atomic<bool> switchAtLoopEnd { false };

    JUCE_DECLARE_NON_COPYABLE (ArmedGenerationStarter)
};

#pragma once

#include "core/engines/PlaybackEngine.h"
#include "core/processor/ArmedGenerationIds.h"
#include "core/processor/HandOffQueue.h"
#include "core/processor/HostTransportReader.h"
#include "core/processor/StreamEngineSet.h"
#include "core/processor/StreamEngineTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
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

    The two threads share no lock. The message thread puts each arming, each request to start or
    cancel, and each group of engines built again into an owned object and pushes it on one queue,
    so a request never overtakes the arming it follows. The audio thread takes them all at the
    start of its block, keeps the newest arming, and hands every object it is done with back on a
    second queue; the message thread destroys those on its next turn (or its next call). The
    message thread answers its own questions (what is armed, for which slot) from its own record
    of what it last sent; the audio thread reads only the arming it holds. */
class ArmedGenerationStarter
{
public:
    /** One destination's buffer of a group: (MIDI, slot), slot -1 being the host output. */
    using Stream = std::pair<juce::MidiBuffer, int>;

    /** When the armed generation (or group) starts once asked. */
    enum class When
    {
        atBarLine,
        inNextBlock,
        atLoopEnd
    };

    struct Context
    {
        PlaybackEngine& generationEngine;
        StreamEngineSet& streamSet;
        ArmedGenerationIds& ids;
        const std::atomic<double>& currentSampleRate;
        const std::atomic<double>& hostTempo;
    };

    /** Hand-offs the way in holds before the message thread keeps the rest for its next turn:
        far more than a user's clicks between two blocks, so only a host that stops calling its
        blocks ever fills it. */
    static constexpr int queueSize = 256;

    explicit ArmedGenerationStarter (Context context);
    ~ArmedGenerationStarter();

    //==============================================================================
    // Message thread (or any thread other than the audio thread: these calls are serialised
    // among themselves, never with the audio thread).
    /** Arms one generation (its MIDI at `sourceRate`); nothing starts until asked. */
    void armGeneration (const juce::MidiBuffer& midi, double tempo, double loopLengthSeconds, const juce::String& generationId,
                        int targetSlot, double sourceRate);

    /** Arms a group (its slots already claimed) and asks for its start at the next bar line. */
    void armGroup (std::vector<Stream> streams, double tempo, double windowSeconds);

    /** Disarms: empties the armed buffers and ids. */
    void clear();

    /** Makes the armed generation's run for the rate the blocks will run at. */
    void convertToRate (double rate);

    /** Builds the armed group's engines again when they were made for another rate. */
    void prepareGroupAgain();

    /** The message thread's turn: destroys what the audio thread handed back, builds the group
        engines it asked for and pushes whatever waited for room on the way in. Returns how many
        handed-back objects it destroyed. */
    int exchangeHandOffs();

    /** True while something armed goes to `slot` (from the message side's record). */
    bool isArmedFor (int slot) const;

    /** Hand-offs kept on the message side because the way in was full. */
    int getNumWaitingToSend() const;

    /** Hand-offs destroyed by the message side so far. */
    int getNumReleased() const noexcept { return numReleased.load(); }

    /** Hand-offs destroyed on the audio thread so far, in any starter of the process: always 0. */
    static int getNumDestroyedOnAudioThread() noexcept;

    //==============================================================================
    // Any thread. Called inside a block they change the audio thread's own state at once;
    // called elsewhere they travel on the way in behind the armings sent before them.
    void requestStart (When when);

    /** On the audio thread its own flag; elsewhere what the audio thread last published, or, while
        hand-offs are still on their way, what those will make of it. */
    bool isStartRequested() const noexcept;

    /** The start is dropped, and a switch at the loop's end with it. */
    void cancelStart();

    /** Asks for the start when a generation is armed (`orGroup`: or a group). */
    void requestStartIfArmed (bool orGroup);

    /** The armed generation's target slot: the audio thread's arming inside a block, the message
        side's record elsewhere. */
    int getTargetSlot() const;

    //==============================================================================
    // Audio thread.
    /** Takes what the message thread sent, in order; called at the start of each block. Inline:
        most blocks find nothing sent. */
    void takeHandOffs() noexcept
    {
        if (toAudio.getNumWaiting() > 0)
            takeWaitingHandOffs();
    }

    /** What this block starts, if anything. */
    enum class Due
    {
        nothing,
        generation,
        group
    };

    struct Decision
    {
        Due due = Due::nothing;
        bool immediately = false; ///< asked for the next block
        bool switchedAtLoopEnd = false;
    };

    /** Decides the start of this block: a stale request in live mode is dropped (and logged); a
        switch at the loop's end waits for `loopRestarted` while the generation plays; anything
        else starts at once while the host is stopped, when asked for the next block, or at the
        bar line. `lineInBlock` says the block holds the next bar line: a single generation then
        starts in this block, on the line's own sample, rather than in the block after it. */
    Decision takeDueStart (const BlockPosition&, bool liveMode, bool loopRestarted, bool lineInBlock = false);

    /** True while a start is asked for, as the audio thread sees it: without it takeDueStart
        decides nothing (audio thread). */
    bool hasStartRequestHere() const noexcept { return audioSide.startRequested; }

    /** True while a single generation's start waits for the bar line, so a run still playing
        hands over to it on the line (outside live mode, which drops such starts). */
    bool isGenerationDueAtBarLine (bool liveMode) const noexcept
    {
        return ! liveMode && audioSide.startRequested && ! audioSide.startInNextBlock && ! audioSide.switchAtLoopEnd
            && ! audioSide.current->isGroup;
    }

    /** The armed generation as the audio thread holds it: its run, already at the processor's
        rate, for the player to copy into the generation engine. */
    struct ArmedRun
    {
        const juce::MidiBuffer& playable;
        double tempo = 120.0;
        double loopSeconds = 0.0;
        int slot = -1;
        juce::uint64 idSerial = 0; ///< names the generation's id for ArmedGenerationIds::setPlaying
    };

    ArmedRun getArmedRun() const noexcept;

    /** The armed group's engines, one per table slot, with the number of streams; false (and
        the start delayed by a block while the message thread builds them) when they are missing
        or were made for another rate. */
    struct Group
    {
        std::array<std::unique_ptr<PlaybackEngine>, (size_t) StreamEngineTable::numSlots> engines;
        int numStreams = 0;
    };

    bool takeGroup (Group& group) noexcept;

    /** The request has been served. */
    void finishStart() noexcept { setStartRequested (false); }

private:
    /** One hand-off from the message thread to the audio thread, made whole before it is sent. */
    struct HandOff
    {
        enum class Kind
        {
            arming,     ///< a generation or a group armed, or nothing (a disarm)
            groupAgain, ///< fresh engines for the group armed with `serial`
            start,      ///< a request to start
            cancel      ///< the start dropped
        };

        HandOff() = default;
        explicit HandOff (Kind k) noexcept : kind (k) {}
        ~HandOff();

        Kind kind = Kind::arming;
        juce::uint64 sequence = 0; ///< order of sending
        juce::uint64 serial = 0;   ///< the arming this is or belongs to; 0 before the first

        // An arming.
        juce::MidiBuffer playable; ///< the generation's run at the processor's rate
        juce::uint64 idSerial = 0; ///< names the generation's id; 0 for a group
        double tempo = 120.0;      ///< tempo (BPM) the buffers were made at
        double loopLengthSeconds = 4.0;
        int targetSlot = -1;  ///< receiver slot 0 to 4, or -1 for the host output
        bool hasMidi = false; ///< the generation's loop region holds events
        bool isGroup = false;
        bool asksForStart = false;       ///< a group asks for its start with its arming
        bool dropsLoopEndSwitch = false; ///< a disarm drops a waiting switch at the loop's end

        // A group's engines (an arming of a group, or a group made again).
        Group group;
        double groupRate = 0.0; ///< rate the engines were built at
        bool groupReady = false;

        // A request to start.
        When when = When::atBarLine;
        bool keepsTiming = false; ///< only asks; leaves when it starts as it was

        JUCE_DECLARE_NON_COPYABLE (HandOff)
    };

    using HandOffPtr = std::unique_ptr<HandOff>;

    /** What the message thread last armed, in the form it can make hand-offs from again. */
    struct Record
    {
        juce::uint64 serial = 0;
        juce::MidiBuffer midi;   ///< the armed generation's loop region; empty for a group
        double sourceRate = 0.0; ///< rate of the buffers' sample times; 0 means the processor's
        juce::uint64 idSerial = 0;
        double tempo = 120.0;
        double loopLengthSeconds = 4.0;
        int targetSlot = -1;
        std::vector<Stream> streams; ///< the armed group; empty for a single generation
        double groupRate = 0.0;      ///< rate of the group engines last sent
    };

    /** The audio thread's own state: the arming in force and the request. */
    struct AudioSide
    {
        HandOffPtr current;
        bool startRequested = false;
        bool startInNextBlock = false;
        bool switchAtLoopEnd = false;
    };

    // Message side, under messageLock (prepareGroupIfAsked takes it itself).
    void prepareGroupIfAsked();
    void prepareGroup (HandOff& into, const std::vector<Stream>& streams, double tempo, double windowSeconds, double streamsRate) const;
    void send (HandOffPtr handOff, bool changesStart, bool startRequestedAfter);
    void pushWaiting();
    int releaseHandedBack();
    bool expectedStartRequested() const noexcept;

    // Audio side.
    void takeWaitingHandOffs() noexcept;
    void apply (HandOffPtr& handOff) noexcept;
    void setStartRequested (bool requested) noexcept;
    void requestStartHere (When when, bool keepsTiming) noexcept;
    void cancelStartHere() noexcept;

    double processorRate() const noexcept;

    Context context;

    HandOffQueue<HandOff> toAudio { queueSize };
    HandOffQueue<HandOff> handedBack { 2 * queueSize + 2 };

    mutable std::mutex messageLock;
    Record record;
    std::deque<HandOffPtr> waiting; ///< sent but not yet pushed: the way in was full
    std::atomic<juce::uint64> sentSequence { 0 };
    std::atomic<bool> startRequestedWhenSent { false };
    std::atomic<int> numReleased { 0 };

    AudioSide audioSide;
    std::atomic<juce::uint64> appliedSequence { 0 };
    std::atomic<bool> publishedStartRequested { false };

    // The audio thread's ask for a group's engines, by the serial of the arming they belong to.
    std::atomic<juce::uint64> groupWantedFor { 0 };

    JUCE_DECLARE_NON_COPYABLE (ArmedGenerationStarter)
};

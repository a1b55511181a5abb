#pragma once

#include "core/engines/BlockSpinLock.h"
#include "core/engines/NoteSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

/** Plays one sample-timed MIDI clip into the host's audio blocks.

    The clip's timeline is stretched by its recording tempo over the host tempo, so a clip made at
    120 BPM lasts twice as many host samples under a 60 BPM host. A run is either one-shot (it ends
    half a second after its last event with all-notes-off) or looping (the whole clip, or a region
    of it). The engine remembers the notes it has switched on and switches them off when a run is
    replaced, stopped, repositioned or wraps, so no note is left hanging.

    Threads: the message thread starts, stops and repositions the engine; the audio thread renders
    it with fillNextBlock() (and may also start and reposition it). fillNextBlock() allocates
    nothing, performs no I/O and only waits for the engine's spin lock, which every other
    operation holds just long enough to swap in prepared data.
*/
class PlaybackEngine
{
public:
    /** One stored event of the current run. */
    struct PlaybackEvent
    {
        juce::MidiMessage message; ///< the event's bytes; its own time stamp is not used
        int samplePosition = 0;    ///< raw time in samples from the clip start
    };

    /** What an owner or a panel reads of the run, all fields from the same moment: the render
        state that play(), stop(), repositioning and each block change together. */
    struct State
    {
        bool playing = false;
        bool looping = false;
        juce::int64 position = 0; ///< scaled samples from the run's start (within the loop)
        int totalLengthSamples = 0;
        int loopLengthSamples = 0;
        int lastBlockSize = 0;
        double tempoScale = 1.0;
        double sampleRate = 44100.0;

        /** The position in the run as 0 to 1, seen `blocksBehind` blocks late; -1 when nothing
            plays or the length is unknown. */
        float progress (int blocksBehind) const noexcept;

        /** The position within the run in seconds of the clip, seen `blocksBehind` blocks late;
            0 when the rate is unknown. */
        double positionSeconds (int blocksBehind) const noexcept;
    };

    PlaybackEngine();
    ~PlaybackEngine();

    /** Replaces the run with every event of `midi` and starts it from position 0. An empty
        buffer leaves the engine stopped (the held notes of a run it replaces are still released
        by the next render). */
    void play (const juce::MidiBuffer& midi, double recordingTempoBpm, double hostTempoBpm);

    /** Replaces the run with the events between `loopStartSeconds` and `loopEndSeconds` (both
        ends included, so note-offs on the loop end belong to the loop) and loops them with the
        region's length. A region of zero or negative length, or an empty buffer, loops the whole
        buffer instead. */
    void playWithLoopRegion (const juce::MidiBuffer& midi, double loopStartSeconds, double loopEndSeconds, double recordingTempoBpm,
                             double hostTempoBpm);

    /** Makes room for the next run, of `numEvents` events, so that starting it later (on the
        audio thread, for a bar-aligned start) needs no allocation. Call it when the start is
        arranged, on the message thread. */
    void reserveEvents (int numEvents);

    /** Replaces the run with the one `prepared` holds, as if that run had been started here,
        and hands this engine's old events back to `prepared` (which stops), so the caller can
        release them off the audio thread. Swaps only: it allocates nothing. */
    void adoptRun (PlaybackEngine& prepared, double hostTempoBpm);

    /** Ends the run. The next render switches off the notes still held and sends all-notes-off
        and sustain-off on all 16 channels. */
    void stop();

    /** Moves the render position (scaled samples). A looping run takes the position modulo its
        scaled loop length; the next render resumes at the first event at or after the position.
        Notes held at a jump are switched off by the next render. */
    void setSamplePosition (juce::int64 position);

    /** The rate at which the next start reads the clip's seconds (loop region, one-shot tail);
        the owner sets it when it learns the host's rate. */
    void setSampleRate (double rate) noexcept { sampleRate = rate; }

    /** Whether the next play() loops the whole clip; playWithLoopRegion() always loops. */
    void setLooping (bool shouldLoop) noexcept { looping = shouldLoop; }

    /** True once after a looping run has come round to its start, then false until it does again. */
    bool takeLoopRestarted() noexcept { return loopRestarted.exchange (false); }

    /** Adds the events of the next `numSamples` samples to `out`, at offsets inside the block.
        A looping run that reaches its loop end inside the block continues from the loop start in
        the same block, so the loop stays locked to the host's timeline. Audio thread. */
    void fillNextBlock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm);

    /** When the block holds nothing for the run (no event, no loop end) and the run is as the
        last render left it, moves the position on as a render would and returns true; the block
        need not be rendered then. Otherwise returns false and changes nothing. Under the lock a
        render needs: inline, so that an owner asks it before it prepares a render at all. */
    bool moveOnIfNothingDue (int numSamples, double hostTempoBpm) noexcept
    {
        // Every change of the run (a start, a stop, a jump, a render) goes through a StateChange,
        // so an unchanged sequence means the run is as the last render left it.
        if (! quiet.valid || quiet.sequence != stateSequence.load (std::memory_order_relaxed) || hostTempoBpm != quiet.hostTempo
            || numSamples <= 0)
            return false;

        const auto segmentEnd = currentSamplePosition.load (std::memory_order_relaxed) + numSamples;
        if (segmentEnd > quiet.nextEventTime || (quiet.loopEnd > 0 && segmentEnd >= quiet.loopEnd))
            return false;

        {
            const StateChange changing (*this);
            if (lastBlockSize.load (std::memory_order_relaxed) != numSamples)
                lastBlockSize.store (numSamples, std::memory_order_release);
            currentSamplePosition.store (segmentEnd, std::memory_order_release);
        }

        quiet.sequence = stateSequence.load (std::memory_order_relaxed);
        return true;
    }

    /** fillNextBlock() for an engine that is only ever reached under its owner's lock, called
        with that lock held (the engines of a StreamEngineSet): whoever would take the engine's
        own lock must first take the owner's, so it is free here and is not taken. */
    void fillNextBlockUnderOwnerLock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm);

    /** The position in the run as 0 to 1, seen `blocksBehind` blocks late; -1 when nothing plays. */
    float getCurrentProgress (int blocksBehind) const;

    /** The render state as one consistent copy. Never blocks the writers: a read that overlaps a
        change is simply read again. Any thread; allocates nothing. */
    State getState() const noexcept;

    /** True while the next render still has closing events to send (all-notes-off after a stop,
        or note-offs of a replaced run): an owner that drops the engine renders it once more. */
    bool hasPendingRelease() const noexcept { return stopRequested.load() || releasePending.load(); }

    // Read by the owners; `sampleRate` and `looping` are also written by them, `loopRestarted`
    // is read and cleared by them.
    std::atomic<juce::int64> currentSamplePosition { 0 };
    std::atomic<int> totalLengthSamples { 0 };
    std::atomic<int> loopLengthSamples { 0 };
    std::atomic<bool> isPlaying { false };
    std::atomic<bool> looping { false };
    std::atomic<bool> stopRequested { false };
    std::atomic<double> loopStartSeconds { 0.0 };
    std::atomic<double> loopEndSeconds { 0.0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> recordingTempo { 120.0 };
    std::atomic<double> tempoScale { 1.0 };
    std::atomic<bool> firstBlockLogged { false };
    std::atomic<int> lastBlockSize { 0 };
    std::atomic<bool> releasePending { false };
    std::atomic<bool> loopRestarted { false };

    static constexpr int numChannels = NoteSet::numChannels;
    static constexpr int numNotes = NoteSet::numNotes;

private:
    /** Where the new run's events come from: the whole buffer, or a region of it. */
    struct RunSource
    {
        bool region = false;
        int regionStart = 0;
        int regionEnd = 0;
    };

    void startRun (const juce::MidiBuffer& midi, const RunSource& source, double recordingTempoBpm, double hostTempoBpm);
    void fillRunEvents (const juce::MidiBuffer& midi, const RunSource& source, int& largestTime, int& noteOns, int& copied);

    enum class OwnLock
    {
        take,
        heldByOwner
    };

    /** What one render did, for its debug lines, which are written after the lock is let go. */
    struct BlockRendered
    {
        bool playing = false; ///< it went through a playing run's events
        bool firstBlock = false;
        int wraps = 0;
        juce::int64 lastWrapPosition = 0, loopEnd = 0;
        double scale = 1.0;
    };

    void renderBlock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm, OwnLock ownLock);
    BlockRendered renderUnderLock (juce::MidiBuffer& out, int numSamples, double hostTempoBpm);
    BlockRendered renderChanging (juce::MidiBuffer& out, int numSamples, double hostTempoBpm);
    void rememberQuietStretch (const BlockRendered& rendered, double hostTempoBpm) noexcept;
    void logRenderedBlock (const BlockRendered& rendered, int numSamples) const;
    void renderSegment (juce::MidiBuffer& out, juce::int64 from, juce::int64 to, int blockOffset, double scale);
    void closePassAtLoopEnd (juce::MidiBuffer& out, int endOffset, int numSamples);
    void releasePendingNotes (juce::MidiBuffer& out);
    void moveHeldNotesToPendingRelease() noexcept;
    void trackHeldNote (const juce::MidiMessage& message) noexcept;
    int firstEventAtOrAfter (juce::int64 scaledPosition, double scale) const noexcept;

    /** Marks a change of the render state for getState(): the sequence is odd while it lasts.
        Made only under `lock` (or the owner's lock that every user of the engine takes first),
        so the changes never overlap one another. */
    class StateChange
    {
    public:
        explicit StateChange (const PlaybackEngine& e) noexcept : engine (e) { step(); }
        ~StateChange() { step(); }

    private:
        // One writer at a time (the lock): a plain increment, no locked read-modify-write in every
        // block. Every value the change writes is stored with release or stronger, so a reader
        // that sees any of them sees the odd sequence before it.
        void step() noexcept
        {
            engine.stateSequence.store (engine.stateSequence.load (std::memory_order_relaxed) + 1, std::memory_order_release);
        }

        const PlaybackEngine& engine;
        JUCE_DECLARE_NON_COPYABLE (StateChange)
    };

    /** scaleFor() of the block's tempos, under the lock (audio thread). */
    double blockScale (double recordingTempoBpm, double hostTempoBpm) noexcept;

    static double effectiveRecordingTempo (double recordingTempoBpm) noexcept;
    static double scaleFor (double recordingTempoBpm, double hostTempoBpm) noexcept;
    static void addStopBurst (juce::MidiBuffer& out);

    BlockSpinLock lock;
    mutable std::atomic<juce::uint32> stateSequence { 0 };
    std::vector<PlaybackEvent> events;
    int nextEventIndex = 0;
    double loopEndCarry = 0.0;                                                        // fraction of a sample the passes so far ended early
    double scaledRecordingTempo = -1.0, scaledHostTempo = -1.0, lastBlockScale = 1.0; // blockScale()'s last division
    /** What the last render left to come: until the next event or the loop end, a block of a run
        that nobody changed since only moves the position on. */
    struct QuietStretch
    {
        bool valid = false;
        juce::uint32 sequence = 0; ///< stateSequence as that render left it
        double hostTempo = 0.0;    ///< the tempo its times were scaled for
        juce::int64 loopEnd = 0;   ///< the current pass's end, 0 for a run without one
        juce::int64 nextEventTime = 0;
    };
    QuietStretch quiet;

    NoteSet heldNotes;
    NoteSet pendingReleaseNotes;

    // Serialises the callers that build a new run, so the render lock is held only for the swap.
    BlockSpinLock buildLock;
    std::vector<PlaybackEvent> preparedEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackEngine)
};

#pragma once

#include "core/engines/BlockSpinLock.h"
#include "core/engines/RecordState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

/** Captures the host's MIDI into the take, the master phrase of the plug-in.

    The audio block appends each block while a recording runs; the message thread (record button,
    master panel) and the audio thread (transport start and stop) start and stop recordings.
    Stopping closes the notes the take leaves sounding.

    Threads: the take is guarded by a spin lock that start, stop and the take accessors hold only
    to change or copy it. The audio thread's appendBlock() only tries that lock: when it is busy,
    the block waits in a preallocated side buffer and joins the take at the next block, so nothing
    is lost and the audio thread never waits for the message thread. The single values are atomics,
    so request threads may read the tempo at any time.
*/
class RecordingEngine
{
public:
    RecordingEngine();
    ~RecordingEngine();

    /** Called after every start and stop with the new state, on the thread that caused it. */
    std::function<void (RecordState)> onStateChanged;

    std::atomic<RecordState> state { RecordState::Idle };
    /** Samples recorded so far: the sum of the lengths of the blocks appended while recording. */
    std::atomic<juce::int64> recordedSamples { 0 };
    /** Host tempo (BPM) when the recording started. */
    std::atomic<double> tempo { 120.0 };
    /** Host position (quarter notes) when the recording started. */
    std::atomic<double> startPPQ { 0.0 };
    /** Sample rate of the take's positions. */
    std::atomic<double> sampleRate { 44100.0 };

    /** Starts a new take (a running recording starts over). A tempo or rate of 0 or less, or not
        a number, becomes 120 BPM or 44100 Hz. */
    void startRecording (double bpm, double startPositionPpq, double sampleRateHz);

    /** Ends a running recording: the notes still sounding get note-offs at the end of the take.
        Outside a recording nothing happens. */
    void stopRecording();

    /** Audio thread, while recording: appends the events of `block` at positions 0 or more,
        offset by the samples recorded so far, then counts the block's length. */
    void appendBlock (const juce::MidiBuffer& block, int numSamples);

    /** A copy of the take; positions are samples from the recording start at `sampleRate`. */
    juce::MidiBuffer getTake() const;

    /** Replaces the take with material from elsewhere (a file, the history, a saved state): the
        recorded length becomes the largest event position and the state `Stopped`, without a
        callback. Events that are no well-formed MIDI message are left out, and a tempo outside
        TimingLimits becomes 120 BPM. Stop a running recording first. */
    void setTake (const juce::MidiBuffer& midi, double takeTempo);

    /** Copies the take into `destination`, reusing its storage (no allocation while it fits). */
    void copyTakeTo (juce::MidiBuffer& destination) const;

    /** Copies the take into `destination` only when it fits in `roomBytes` of storage, which the
        caller has reserved there; false (and `destination` unchanged) when it does not. */
    bool copyTakeToIfItFits (juce::MidiBuffer& destination, int roomBytes) const;

    /** The take's size: its bytes of storage and its number of events (counted through the
        whole take, under the lock the audio thread's appends try). */
    void getTakeSize (int& numBytes, int& numEvents) const;

    /** The take's bytes of storage alone, read without a count of its events. */
    int getTakeBytes() const noexcept;

    /** Puts back a take that was moved out with swapTake: its events (exchanged with `events`),
        tempo, recorded length, start position and rate, together under the take's lock, and the
        state `Stopped`, without a callback. */
    void restoreTake (juce::MidiBuffer& events, double takeTempo, juce::int64 samples, double startPpq, double rate) noexcept;

    /** A copy of the take and its tempo, read together; false, with nothing copied, unless the
        state is `Stopped`. */
    bool copyStoppedTake (juce::MidiBuffer& destination, double& takeTempo) const;

    /** Exchanges the take's events with `other` without copying or allocating; state, tempo and
        recorded length are left as they are. */
    void swapTake (juce::MidiBuffer& other) noexcept;

    /** The take's length in seconds. */
    double getLengthSeconds() const noexcept;

    /** Message thread, every turn: keeps free storage in the take ahead of the recording, so
        that the audio thread's appends copy into it and never grow it. A block that finds too
        little room waits in the side buffer until this has made more. */
    void keepRoomForRecording();

    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

private:
    void flushSideBufferLocked();
    bool fitsTakeLocked (int sideBytes, int blockBytes) const noexcept;
    void closeSoundingNotesLocked();
    void notify (RecordState newState);

    mutable BlockSpinLock takeLock;
    juce::MidiBuffer take;
    int takeLastTime = 0; // appending in time order costs no search of the take
    int takeRoom = 0;     // bytes of storage the take is known to hold

    // Blocks that arrived while the take was busy, positioned from the start of the first of them.
    BlockSpinLock sideLock;
    juce::MidiBuffer sideBuffer;
    juce::int64 sideSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingEngine)
};

#pragma once

#include "core/engines/RecordingEngine.h"
#include "core/processor/HostTransportReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** Auto-record: a recording that starts when the host starts playing and stops when it stops,
    and the block's MIDI going into the take while a recording runs.

    The take that an auto-record start replaces is kept aside (moved, not copied) and comes back
    when the host stops before any note arrived, so pressing play and stop loses nothing. A take
    ended by hand while the host plays does not start again until the host stops. Everything but
    the switch runs on the audio thread and allocates nothing there. */
class AutoRecorder
{
public:
    explicit AutoRecorder (RecordingEngine& recorder);

    /** The switch; writes "Auto-record on DAW play: ENABLED" or "... DISABLED". */
    void setEnabled (bool enabled);
    bool isEnabled() const noexcept { return enabled.load(); }

    /** The saved state's value, restored without a log line. */
    void restoreEnabled (bool value) noexcept { enabled = value; }

    /** What following the transport did that the recorder's owner answers. */
    struct Changes
    {
        bool inputCaptureReset = false; ///< a recording started or stopped: the captured-audio view starts over
        bool previousTakeKept = false;  ///< the replaced take came back: the state is `Stopped` again
    };

    /** Audio thread: starts or stops the recording as the transport moved. */
    Changes followTransport (const BlockPosition& block, double sampleRate);

    /** Audio thread, before the block plays anything: counts the notes the host brings, which
        alone decide whether an auto-recording gives the replaced take back. */
    void countHostNotes (const juce::MidiBuffer& hostInput) noexcept;

    /** Audio thread: true while a recording runs that keeps the host's start from bringing
        playback back (a recording the user started). An auto-recording holds nothing back: until
        the host brings notes it is only a guess, and it may still give the old take back. */
    bool holdsBackPlaybackWithHost() const noexcept { return recorder.state.load() == RecordState::Recording && ! guard.active; }

    /** Audio thread: a debug line, now and then, of the notes coming in from the host. */
    void logIncomingMidi (const juce::MidiBuffer& midiMessages);

    /** Audio thread: adds the block's MIDI to the take while a recording runs, without the
        channel-mode messages. What the plug-in itself plays to the host goes into the take too,
        but does not count as notes that arrived. */
    void appendBlock (const juce::MidiBuffer& midiMessages, int numSamples);

private:
    /** The take an auto-record start replaced, kept until the recording shows whether the host
        brought any notes. */
    struct Guard
    {
        bool active = false;
        bool hasPreviousTake = false;
        juce::MidiBuffer previousTake;
        double previousTempo = 120.0;
        juce::int64 previousRecordedSamples = 0;
        double previousStartPpq = 0.0;
        double previousSampleRate = 44100.0;
        int noteOnsRecorded = 0;
    };

    void stopWithHost (Changes& changes);
    void startWithHost (const BlockPosition& block, double sampleRate);
    bool restorePreviousTakeIfNothingArrived();

    RecordingEngine& recorder;
    std::atomic<bool> enabled { true };

    // Audio thread only.
    bool wasRecording = false;
    bool recordingEndedWhilePlaying = false;
    bool enabledLogged = false;
    Guard guard;
    juce::MidiBuffer takeScratch;

    JUCE_DECLARE_NON_COPYABLE (AutoRecorder)
};

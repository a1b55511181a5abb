#pragma once

#include "core/engines/RecordState.h"
#include "core/processor/PlaybackSnapshot.h"
#include "settings/MidiHistoryEntry.h"
#include "ui/master/TestMidiMenu.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

class OrvantisAudioProcessor;
class PianoRoll;

/** The master input behind the master panel: recording and its stop, every take that replaces
    the input (a file, a generation, a history entry, a test phrase, a transcription, clips made
    from scratch), the input's place in the MIDI history and the master phrase's start and stop.

    It is the panel's only way to the processor for these, and it owns what the panel must
    remember between them: whether a recording's stopped state is still to come, whether another
    input replaced that recording's take meanwhile (its stopped state is then skipped), and the
    history entry the input was written to (a loop edit updates that entry, not the newest).

    Each step leaves the roll and the processor agreeing on the input; the panel shows the
    outcome in its buttons and labels. Message thread only; the processor and the roll outlive
    the controller. */
class MasterInputController
{
public:
    /** What the processor reports that the panel shows. */
    struct Events
    {
        std::function<void()> recordingStarted;
        std::function<void()> recordingStopped;
        std::function<void (bool success)> transcriptionFinished;
        std::function<void()> transcriptionRedone;
    };

    /** One clip made from scratch: MIDI in samples at `sampleRate`, `lengthSeconds` long. */
    struct CreatedClip
    {
        juce::MidiBuffer midi;
        double tempo = 120.0;
        double sampleRate = 44100.0;
        double lengthSeconds = 0.0;
        juce::String name;        ///< the file name without ".mid"
        juce::String algorithmId; ///< "chord-markov" or "melody-pattern"
        juce::var params;         ///< kept for regenerating
    };

    /** A finished recording as the roll shows it: padded to whole units at the take's tempo. */
    struct FinishedTake
    {
        juce::MidiBuffer take;
        double lengthSeconds = 0.0;
        double tempo = 120.0;
    };

    /** A generation made the input: its tempo and the time of its last event, in seconds. */
    struct GenerationTake
    {
        double tempo = 120.0;
        double lastEventSeconds = 0.0;
    };

    /** A history entry made the input, at the host tempo. */
    struct RestoredEntry
    {
        double tempo = 120.0;
        double lengthSeconds = 0.0;
        bool loopRestored = false;
        int numEvents = 0;
    };

    /** A finished transcription made the input: the take and the host tempo it was placed at. */
    struct TranscribedTake
    {
        juce::MidiBuffer take;
        double tempo = 120.0;
    };

    /** Installs the processor's record-state and transcription callbacks; the destructor removes them. */
    MasterInputController (OrvantisAudioProcessor& processor, PianoRoll& roll, Events events);
    ~MasterInputController();

    //==============================================================================
    /** The processor's playback and recording as they stand, for one UI tick. */
    PlaybackSnapshot getPlaybackSnapshot() const;
    RecordState getRecordState() const noexcept;
    bool isMasterPlaying() const;
    double getTakeTempo() const noexcept;
    /** The host tempo, 120 while the host gives none. */
    double getHostTempo() const noexcept;

    /** The auto-record switch as the settings keep it (on when never stored), handed to the processor. */
    bool restoreAutoRecord();
    /** The auto-record switch: handed to the processor and saved in the settings. */
    void setAutoRecord (bool on);

    //==============================================================================
    /** The record button: a recording at the host tempo and rate, shown growing in the roll. */
    void startRecording();
    /** The record button off: stops the recording and shows the take, padded, in the roll. */
    FinishedTake stopRecording();
    /** The processor reported the stop: the take, padded, in the roll. */
    FinishedTake takeFinishedRecording();
    /** Writes a finished recording's take to the history; an empty take writes nothing. */
    void addRecordingToHistory (const FinishedTake& finished, bool stoppedByHost);
    /** While a recording runs: the take as it stands in the roll. */
    void showGrowingTake();
    /** Stops the recorder when it records (the panel leaves its recording display). */
    void stopRunningRecording();

    /** The length of a finished recording of `recordedSeconds` at `tempo`: whole units of two
        beats plus one unit (a tempo of 0 or less reads as 120). */
    static double paddedRecordingLength (double recordedSeconds, double tempo);

    /** Moves every event time of `midi` from `fromRate` to `toRate` (unusable rates: unchanged). */
    static juce::MidiBuffer convertSampleRate (const juce::MidiBuffer& midi, double fromRate, double toRate);

    //==============================================================================
    /** Replaces the take (sample times at the processor's rate) through the processor. */
    void installTake (const juce::MidiBuffer& midi, double tempo);
    /** Shows the saved state's take and loop in the roll; returns the take's tempo. */
    double restoreSavedTake();
    /** The recording that just ended brought no notes and the processor gave the old take back. */
    bool wasPreviousTakeKept() const noexcept;
    /** Shows the take a recording without notes gave back as it was before: its length and loop
        from the saved timing, no padding; returns its tempo. */
    double showKeptTake();
    /** A dropped or loaded file at the host tempo, written to the history; returns that tempo. */
    double installFile (const juce::MidiBuffer& midi, const juce::String& name);
    /** A generation converted to the processor's rate; its history entry is not this input's. */
    GenerationTake installGeneration (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds);
    /** A history entry scaled to the host tempo and rate, with its stored loop, written again. */
    RestoredEntry restoreHistoryEntry (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry);
    /** The test menu's phrase; it stays out of the history. */
    TestMidiMenu::InstalledTake installTestPhrase (const TestMidiMenu::LoadedPhrase& phrase);
    /** The transcriber's result in whole bars at the host tempo. */
    TranscribedTake installTranscription();
    /** A re-snapped transcription as the processor holds it now; returns the take. */
    juce::MidiBuffer showRedoneTranscription();
    /** The scale of `take` at `tempo`, as the analyser names it. */
    juce::String detectKey (const juce::MidiBuffer& take, double tempo) const;
    /** Every clip becomes a generation and the first is armed for the next bar (it is made the
        input by the panel too). */
    void addCreatedGenerations (const std::vector<CreatedClip>& clips);

    /** Writes the roll's length and loop for the saved state. */
    void writeInputTiming();
    /** Writes `midi` to the history and remembers its entry as the input's. */
    void addHistoryEntry (const juce::MidiBuffer& midi, double tempo, const juce::String& source, const juce::String& name,
                          double loopStart, double loopEnd);
    /** The input has no entry of its own in the history. */
    void forgetHistoryEntry() noexcept { inputHistoryTimestamp = 0; }
    /** The history entry the current input was written to (its timestamp), 0 for none. */
    juce::int64 getInputHistoryTimestamp() const noexcept { return inputHistoryTimestamp; }

    /** The roll's loop moved: the playing master follows it, the saved loop and the input's entry too. */
    void loopRegionChanged();

    //==============================================================================
    /** True while the master phrase plays or waits for its bar line. */
    bool isMasterPlayingOrPending() const;
    /** The play button: the roll's loop from the next bar line, logged. */
    void startMasterFromButton();
    /** The roll's loop from the next bar line, `lengthSeconds` long. */
    void startMasterOnNextBar (double lengthSeconds);
    /** Stops the master phrase and drops a pending start; true when it was playing. */
    bool stopMaster();

private:
    void recordStateChanged (RecordState state);
    FinishedTake placeFinishedTake (double paddedSeconds, double tempo);
    void markTakeReplacedWhileRecording();
    void writeLoopToInputEntry (double loopStart, double loopEnd);

    OrvantisAudioProcessor& processor;
    PianoRoll& roll;
    Events events;

    bool awaitingRecordingStop = false;       // a recording ran and its stopped state has not come yet
    bool takeReplacedDuringRecording = false; // ... and another input replaced its take meanwhile
    juce::int64 inputHistoryTimestamp = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterInputController)
    JUCE_DECLARE_NON_COPYABLE (MasterInputController)
};

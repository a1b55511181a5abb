#pragma once

#include "core/engines/AlgorithmMidiFiles.h"
#include "core/engines/BackgroundJobs.h"
#include "core/engines/Generation.h"

#include <atomic>
#include <functional>
#include <memory>

class AlgorithmManager;
class GenerationManager;
class RecordingEngine;

/** Runs algorithm requests, each on a thread of its own: the input phrase is written as a
    temporary MIDI file, every requested algorithm runs on it, each result file is read back,
    trimmed to the loop length and turned into a Generation, and the list reaches the caller's
    completion on the message thread.

    The processor owns one runner. The runner reads the processor's members it is given while a
    request runs; its destructor (or shutdown(), which the processor calls first thing in its own
    destructor) cancels the requests, waits for them with a deadline and guarantees that none
    touches those members afterwards. Completions of a request still running then are dropped.
*/
class AlgorithmRequestRunner
{
public:
    using Completion = std::function<void (juce::Array<Generation>)>;

    /** Most variants one algorithm is asked for in one request. */
    static constexpr int maxVariationCount = 16;

    /** Pause after each result, so result files get distinct time-stamped names. */
    static constexpr int pauseAfterResultMs = 50;

    /** The processor members a request reads while it runs. `algorithms` is the processor's
        registry pointer, read when a request runs (an empty one knows no id). */
    AlgorithmRequestRunner (const std::unique_ptr<AlgorithmManager>& algorithms,
                            const GenerationManager& generations,
                            const RecordingEngine& recordingEngine,
                            const std::atomic<double>& currentSampleRate,
                            const std::atomic<double>& hostTempo);
    ~AlgorithmRequestRunner();

    /** Starts one request and returns at once (message thread). `onComplete` receives, on the
        message thread, the generations made, algorithm by algorithm in the order of
        `algorithmIds`; an empty list when nothing succeeded or the request could not start. */
    void executeAlgorithmsAsync (const juce::MidiBuffer& inputMidi,
                                 const juce::Array<juce::String>& algorithmIds,
                                 const juce::var& params,
                                 Completion onComplete);

    /** Writes `midi` as an algorithm input file at the current tempos and rate; see
        AlgorithmMidiFiles::createTempMidiFile(). */
    juce::String createTempMidiFile (const juce::MidiBuffer& midi, double loopSeconds) const;

    /** Reads a result file at `bpm` and the current rate; empty when it cannot be used. */
    juce::MidiBuffer loadMidiFileToBuffer (const juce::String& filePath, double bpm) const;

    /** Cancels the running requests, waits up to `deadlineMs` for them, and cuts them off from
        the processor. Later requests do not start (their completion gets an empty list). */
    void shutdown (int deadlineMs = BackgroundJobs::Owner::defaultDeadlineMs);

    /** Requests still running. */
    int getNumRunningRequests() const { return jobs.getNumRunningJobs(); }

    /** Waits until no request runs; false when `timeoutMs` passed first. */
    bool waitForRequests (int timeoutMs) { return jobs.waitForJobs (timeoutMs); }

    /** The folder the algorithms write their results into (created when missing). */
    static juce::File getResultFolder();

private:
    struct Request;
    class Job;

    AlgorithmMidiFiles::Timing currentTiming() const;

    const std::unique_ptr<AlgorithmManager>& algorithmManager;
    const GenerationManager& generationManager;
    const RecordingEngine& recording;
    const std::atomic<double>& sampleRate;
    const std::atomic<double>& tempo;

    BackgroundJobs::Owner jobs;

    JUCE_DECLARE_NON_COPYABLE (AlgorithmRequestRunner)
};

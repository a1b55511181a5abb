/*
 * Runs a list of algorithms over a recorded phrase on a background thread and hands the resulting
 * generations to a callback. executeAlgorithmsAsync() copies what it was given into a shared
 * request, works out the loop length at both tempos and launches a job. The job writes the phrase
 * to a temporary MIDI file, then for each algorithm runs it, pauses, and loads, trims and names
 * its results; at the end it deletes the file and posts the callback. It reads the processor's
 * state through references held by the runner, so each such stage first asks the ticket for
 * access, and a refusal ends the work.
 */
#include "core/engines/AlgorithmRequestRunner.h"

#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/toolkit/RandomGenerator.h"
#include "core/engines/GenerationManager.h"
#include "core/engines/GenerationNaming.h"
#include "core/engines/RecordingEngine.h"
#include "core/engines/TimingLimits.h"
#include "platform/PrivateFolder.h"
#include "platform/UserFolders.h"
#include "settings/OVLogger.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr double defaultTempo = 120.0;
constexpr double defaultSampleRate = 44100.0;

// NaN fails the comparison and infinity fails the second test, so neither reaches a division or a
// sample count.
bool isPositive (double value) noexcept
{
    return value > 0.0 && std::isfinite (value);
}

double positiveOr (double value, double fallback) noexcept
{
    return isPositive (value) ? value : fallback;
}

// A value that holds no object has no properties, so callers need not check the type first.
bool hasProperty (const juce::var& params, const char* name)
{
    const auto* object = params.getDynamicObject();
    return object != nullptr && object->hasProperty (name);
}

/** The variants asked of each algorithm: "variationCount" (a text counts as its number), else 1.
    A restored or hand-edited value could ask for thousands of files, so it is capped. */
int variationCountOf (const juce::var& params)
{
    if (! hasProperty (params, "variationCount"))
        return 1;

    return std::min ((int) params.getProperty ("variationCount", 1), AlgorithmRequestRunner::maxVariationCount);
}

/** Position of the first sounding note-on, in bars of four beats at `tempo`; -1 when none. */
double firstNoteInBars (const juce::MidiBuffer& midi, double sampleRate, double tempo)
{
    // The buffer iterates in time order, so the first match is the earliest. A note-on with
    // velocity 0 is a note-off in MIDI and does not count.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOn (false))
        {
            // 2.0 beats per second is 120 BPM, the default tempo. Sample 88200 at 44100 Hz is 2 s,
            // which makes 4 beats or 1.0 bar.
            const auto beatsPerSecond = isPositive (tempo) ? tempo / 60.0 : 2.0;
            return metadata.samplePosition / sampleRate * beatsPerSecond * 0.25;
        }
    }
    return -1.0;
}

/** The first chord segment's "startTime" and the last one's "endTime" from "precomputedChords". */
std::pair<double, double> chordSpan (const juce::var& params)
{
    // getArray() gives null for a missing or differently typed value, so that case ends like an
    // empty list, with -1 for both times.
    const auto* chords = params.getProperty ("precomputedChords", {}).getArray();
    if (chords == nullptr || chords->isEmpty())
        return { -1.0, -1.0 };

    const auto timeOf = [] (const juce::var& segment, const char* name)
    {
        const auto* object = segment.getDynamicObject();
        return object != nullptr && object->hasProperty (name) ? (double) segment.getProperty (name, -1.0) : -1.0;
    };

    return { timeOf (chords->getFirst(), "startTime"), timeOf (chords->getLast(), "endTime") };
}

juce::String threeDecimals (double value)
{
    return juce::String (value, 3);
}
} // namespace

//==============================================================================
struct AlgorithmRequestRunner::Request
{
    // A request is filled before its job is launched and only read afterwards, so the job's thread
    // needs no lock for it.
    juce::MidiBuffer inputMidi;
    juce::Array<juce::String> algorithmIds;
    juce::var params;
    // Loop length in seconds at the recording tempo, used for the input file; 0 means no loop.
    double declaredDuration = 0.0;
    // The same loop in seconds at the host tempo, used to trim the results and set their loop end;
    // 0 means no loop.
    double correctedDuration = 0.0;
    Completion onComplete;
};

/** One request's run on its own thread. Everything it reads of the processor it reads inside an
    access of its ticket, so the processor's destruction never overlaps such a read. */
class AlgorithmRequestRunner::Job
{
public:
    // Stores references only: the job must not outlive the launched function, which holds the
    // request and receives the ticket.
    Job (AlgorithmRequestRunner& owner, const Request& requestToRun, const BackgroundJobs::Ticket& jobTicket)
        : runner (owner),
          request (requestToRun),
          ticket (jobTicket)
    {
    }

    // Each path through here calls complete() once. When the loop stops early, the generations
    // built so far are still handed over.
    void run()
    {
        const auto inputFile = writeInput();

        // writeInput() returns an invalid file both when access was refused and when writing
        // failed; this test catches the two.
        if (! inputFile.existsAsFile())
        {
            OVLogger::getInstance()->logDebug ("ERROR: Failed to create temp MIDI file for algorithm input");
            complete ({});
            return;
        }

        OVLogger::getInstance()->logInfo ("Algorithm execution started with " + juce::String (request.algorithmIds.size()) + " algorithms");
        juce::Array<Generation> generations;

        for (const auto& id : request.algorithmIds)
        {
            // Checked between algorithms only: one that is already inside process() runs to its
            // end.
            if (ticket.isCancelled())
                break;

            std::vector<AlgorithmManager::GenerationResult> records;
            // False means access was refused. An unknown id returns true with no records, so the
            // remaining algorithms still get their turn.
            if (! runAlgorithm (id, inputFile, records))
                break;

            // Runs between two accesses, so none is held while the thread sleeps.
            collectPauses (records.size());

            if (! buildGenerations (records, generations))
                break;
        }

        // All algorithms read this one file, so it can go only after the last of them, and
        // createTempMidiFile() leaves deleting it to its caller.
        inputFile.deleteFile();
        OVLogger::getInstance()->logInfo ("Algorithm execution completed, generated " + juce::String (generations.size()) + " variations");
        complete (generations);
    }

private:
    juce::File writeInput()
    {
        AlgorithmMidiFiles::Timing timing;
        {
            // The access covers only the copying of the timing; the file is then written from
            // copies, without holding the processor.
            const auto access = ticket.access();
            if (! access)
                return {};
            timing = runner.currentTiming();
        }

        const auto path = AlgorithmMidiFiles::createTempMidiFile (request.inputMidi, request.declaredDuration, timing);
        // A failed write gives an empty path, which becomes an invalid file here instead of one
        // made from a relative path.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** Runs one algorithm with exclusive use of its object. False when the processor is gone. */
    bool runAlgorithm (const juce::String& id, const juce::File& inputFile, std::vector<AlgorithmManager::GenerationResult>& records)
    {
        // Held until the results are copied, because the manager and its algorithm objects are in
        // use the whole time.
        const auto access = ticket.access();
        if (! access)
            return false;

        // The runner refers to the owner's pointer itself, so the manager is looked up at the time
        // of use and may be null.
        auto* manager = runner.algorithmManager.get();
        auto* algorithm = manager != nullptr ? manager->find (id) : nullptr;

        if (algorithm == nullptr)
        {
            OVLogger::getInstance()->logDebug ("AlgorithmManager: Unknown algorithm: " + id);
            return true;
        }

        std::vector<BaseAlgorithm::Result> results;
        {
            // Another request thread may want the same algorithm object. Only process() needs it
            // exclusively; the results are local and are copied after the lock is gone.
            const std::lock_guard<std::mutex> exclusiveUse (manager->runLock (*algorithm));

            BaseAlgorithm::Parameters parameters;
            parameters.values = request.params;
            // The input path contains random digits drawn for this request and the tag belongs to
            // the algorithm, so both go into the seed.
            parameters.seed = MidiAlgorithms::makeSeed (inputFile.getFullPathName(), algorithm->getFileTag());

            results = algorithm->process (inputFile, getResultFolder(), parameters, variationCountOf (request.params));
        }

        for (const auto& result : results)
        {
            if (! result.success)
                OVLogger::getInstance()->logDebug ("AlgorithmManager: " + result.errorMessage);

            // Failed results are recorded too: they count towards the pauses and are logged in
            // buildGenerations().
            records.push_back ({ result.outputFile, id, result.variantLabel, result.success });
        }

        return true;
    }

    /** One pause per result, failed or not; a cancelled request does not wait. */
    void collectPauses (size_t numResults) const
    {
        // Cancellation is tested before each sleep, so it is noticed after one pause at the
        // latest.
        for (size_t i = 0; i < numResults && ! ticket.isCancelled(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseAfterResultMs));
    }

    bool buildGenerations (const std::vector<AlgorithmManager::GenerationResult>& records, juce::Array<Generation>& generations)
    {
        // A new access is needed since the one in runAlgorithm() has ended and the processor may
        // have gone during the pauses. It also covers the reads in makeGeneration() and
        // logTiming().
        const auto access = ticket.access();
        if (! access)
            return false;

        for (const auto& record : records)
        {
            if (record.success)
            {
                // `generations` collects over all algorithms of the request, so its size keeps the
                // numbering running from one algorithm to the next.
                if (auto generation = makeGeneration (record, generations.size()))
                {
                    generations.add (std::move (*generation));
                    // Skips the failure log below, which a result also reaches when it reported
                    // success but its file could not be loaded.
                    continue;
                }
            }

            OVLogger::getInstance()->logInfo ("Algorithm failed: " + record.algorithmId + " - " + record.variantLabel);
        }

        return true;
    }

    // Call only while holding an access, as it reads the runner. `builtSoFar` is the count of this
    // request's generations that the manager does not know yet.
    std::optional<Generation> makeGeneration (const AlgorithmManager::GenerationResult& record, int builtSoFar)
    {
        OVLogger::getInstance()->logDebug ("Algorithm returned success: " + record.outputFile);

        Generation generation;
        generation.id = Generation::makeId();

        // Tempo and rate are read once: both can change at any moment, and the loading, the
        // trimming and the stored values have to agree.
        const auto hostTempo = runner.tempo.load();
        const auto rate = positiveOr (runner.sampleRate.load(), defaultSampleRate);

        OVLogger::getInstance()->logDebug ("Loading algorithm output: " + record.outputFile);
        auto loaded = AlgorithmMidiFiles::loadMidiFile (record.outputFile, hostTempo, rate);

        if (! loaded.ok)
        {
            OVLogger::getInstance()->logInfo ("Algorithm output unusable: " + loaded.error);
            return std::nullopt;
        }

        // Logged before the trim, so the line describes what the algorithm really produced.
        logTiming (generation.id, loaded.midi, hostTempo, rate);
        generation.midi = trimToLoop (generation.id, loaded.midi, rate);

        // With 5 generations stored and 2 built by this request, the next one gets number 8.
        const auto number = runner.generationManager.getNumGenerations() + builtSoFar + 1;
        generation.filename = GenerationNaming::filenameFor (record.algorithmId, record.variantLabel, number);
        generation.transformationType = GenerationNaming::transformationTypeFor (record.algorithmId, record.variantLabel);
        generation.algorithmName = record.algorithmId;
        // A separate copy for each generation, so that changing one's parameters leaves its
        // siblings alone.
        generation.parameters = request.params.clone();
        // For a host tempo of 0 this stores 120, the same fallback loadMidiFile() used for the
        // notes.
        generation.generationTempo = positiveOr (hostTempo, defaultTempo);
        generation.sampleRateHz = rate;
        generation.loopStartTime = 0.0;
        // The same length the notes were trimmed to, so loop end and last note-off fit together.
        generation.loopEndTime = request.correctedDuration > 0.0 ? request.correctedDuration : 0.0;
        return generation;
    }

    void logTiming (const juce::String& id, const juce::MidiBuffer& output, double hostTempo, double rate) const
    {
        // The input is measured at the recording tempo and the output at the host tempo. A phrase
        // that kept its place in the bar therefore shows the same number twice, even when the
        // tempos differ.
        const auto inputBars = firstNoteInBars (request.inputMidi, rate, runner.recording.tempo.load());
        const auto outputBars = firstNoteInBars (output, rate, hostTempo);
        const auto [firstSegment, lastSegment] = chordSpan (request.params);

        OVLogger::getInstance()->logInfo (id + " timing: inFirstBar=" + threeDecimals (inputBars) + " outFirstBar="
                                          + threeDecimals (outputBars) + " declaredDur=" + threeDecimals (request.declaredDuration) + "s"
                                          + " correctedDur=" + threeDecimals (request.correctedDuration) + "s" + " firstSeg="
                                          + threeDecimals (firstSegment) + "s" + " lastSeg=" + threeDecimals (lastSegment) + "s");
    }

    juce::MidiBuffer trimToLoop (const juce::String& id, const juce::MidiBuffer& midi, double rate) const
    {
        if (! (request.correctedDuration > 0.0))
            return midi;

        // Rounded to the nearest sample: 2.0 s at 44100 Hz gives 88200. A length that rounds to 0
        // makes the trim return the buffer unchanged.
        const auto maxSamples = (int) std::llround (request.correctedDuration * rate);
        auto trimmed = AlgorithmMidiFiles::trimMidiBufferToDuration (midi, maxSamples);

        const auto before = midi.isEmpty() ? 0 : midi.getLastEventTime();
        const auto after = trimmed.isEmpty() ? 0 : trimmed.getLastEventTime();

        // Logs only when the last event moved; a cut that leaves the end where it was stays
        // silent.
        if (before != after)
            OVLogger::getInstance()->logInfo ("Algorithm output trimmed: " + id + " duration=" + threeDecimals (before / rate) + "s -> "
                                              + threeDecimals (after / rate) + "s target=" + threeDecimals (request.correctedDuration)
                                              + "s (raw=" + threeDecimals (request.declaredDuration) + "s)");
        return trimmed;
    }

    void complete (juce::Array<Generation> generations) const
    {
        // The callback and the list are captured by value because the posted function can run
        // after this job is gone; it must not use `this`.
        ticket.postToMessageThread (
            [onComplete = request.onComplete, generations]
            {
                if (onComplete)
                    onComplete (generations);
            });
    }

    AlgorithmRequestRunner& runner;
    // Owned by the shared pointer in the launched function, which outlives the job.
    const Request& request;
    const BackgroundJobs::Ticket& ticket;
};

//==============================================================================
AlgorithmRequestRunner::AlgorithmRequestRunner (const std::unique_ptr<AlgorithmManager>& algorithms, const GenerationManager& generations,
                                                const RecordingEngine& recordingEngine, const std::atomic<double>& currentSampleRate,
                                                const std::atomic<double>& hostTempo)
    : algorithmManager (algorithms),
      generationManager (generations),
      recording (recordingEngine),
      sampleRate (currentSampleRate),
      tempo (hostTempo)
{
}

AlgorithmRequestRunner::~AlgorithmRequestRunner()
{
    // The jobs use this object's members, so they are retired before those are destroyed.
    shutdown();
}

void AlgorithmRequestRunner::shutdown (int deadlineMs)
{
    jobs.retire (deadlineMs);
}

// Three separate atomic reads, passed on unchecked: values that are 0 or out of range get their
// fallbacks in AlgorithmMidiFiles. On a job's thread, call it only inside an access.
AlgorithmMidiFiles::Timing AlgorithmRequestRunner::currentTiming() const
{
    AlgorithmMidiFiles::Timing timing;
    timing.recordingTempo = recording.tempo.load();
    timing.hostTempo = tempo.load();
    timing.sampleRate = sampleRate.load();
    return timing;
}

juce::String AlgorithmRequestRunner::createTempMidiFile (const juce::MidiBuffer& midi, double loopSeconds) const
{
    return AlgorithmMidiFiles::createTempMidiFile (midi, loopSeconds, currentTiming());
}

juce::MidiBuffer AlgorithmRequestRunner::loadMidiFileToBuffer (const juce::String& filePath, double bpm) const
{
    return AlgorithmMidiFiles::loadMidiFileToBuffer (filePath, bpm, sampleRate.load());
}

juce::File AlgorithmRequestRunner::getResultFolder()
{
    const auto folder = orvantis::platform::getConfigFolder().getChildFile ("Orvantis").getChildFile ("Cache");

    // createDirectory() also succeeds when the folder exists already. The temporary folder is used
    // only if the cache folder cannot be made.
    if (folder.createDirectory().wasOk())
        return folder;

    return orvantis::platform::getPrivateTemporaryFolder ("Orvantis");
}

void AlgorithmRequestRunner::executeAlgorithmsAsync (const juce::MidiBuffer& inputMidi, const juce::Array<juce::String>& algorithmIds,
                                                     const juce::var& params, Completion onComplete)
{
    // Shared because the launched function, or the fallback below, needs it after this call has
    // returned.
    auto request = std::make_shared<Request>();
    request->inputMidi = inputMidi;
    request->algorithmIds = algorithmIds;
    // The request's own copy: the caller's panel may change its object while the thread reads it.
    request->params = params.clone();
    request->onComplete = std::move (onComplete);

    if (hasProperty (params, "loopDurationSeconds"))
    {
        // A text value converts to its number here, and anything that is no positive length leaves
        // both durations at 0.
        const auto declared = (double) params.getProperty ("loopDurationSeconds", 0.0);

        // A stored generation's parameters come from a project: a length beyond any phrase is
        // no loop at all, and the scaled one stays within what a sample position can hold.
        if (isPositive (declared) && declared <= TimingLimits::maximumPhraseSeconds)
        {
            // The input is written at the recording tempo and results are read at the host
            // tempo, so the loop's length in the results' samples scales by their ratio.
            const auto recordingTempo = recording.tempo.load();
            const auto host = tempo.load();
            // Stays unscaled: the input file is written at the recording tempo, where this is the
            // true length.
            request->declaredDuration = declared;
            // A loop of 8 s recorded at 120 BPM lasts 8 * 120 / 60 = 16 s at a host tempo of 60.
            // If either tempo is 0 or less there is no ratio, and the length is kept as declared.
            request->correctedDuration = juce::jmin (TimingLimits::maximumPhraseSeconds,
                                                     recordingTempo > 0.0 && host > 0.0 ? declared * recordingTempo / host : declared);
        }
    }

    // The captured shared pointer keeps the request alive for as long as the job holds references
    // into it.
    const auto started = jobs.launch ("Orvantis algorithm request",
                                      [this, request] (const BackgroundJobs::Ticket& ticket) { Job (*this, *request, ticket).run(); });

    if (! started)
    {
        OVLogger::getInstance()->logInfo ("Algorithm request could not start");
        // A refused launch still answers, with an empty list, so a caller waiting for the callback
        // is not left hanging. It is posted, not called directly, so it arrives the same way as a
        // normal result.
        jobs.postToMessageThread (
            [request]
            {
                if (request->onComplete)
                    request->onComplete ({});
            });
    }
}

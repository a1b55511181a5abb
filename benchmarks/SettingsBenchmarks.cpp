/*
 * Measures what logging costs on a realtime-marked thread and on an ordinary one, and what reading
 * a parameter and saving the settings cost. Every benchmark reaches the settings through one
 * helper that installs an in-memory credential store first. The three realtime cases share one
 * body, which sets the log level, warms the logger up, then counts allocations around each call
 * and fails the run if there were any. The settings object is a process-wide singleton, so the
 * level, parameters and history written by one benchmark are still there for the next.
 */
#include "AllocationCounter.h"
#include "settings/InMemoryCredentialStore.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

#include <benchmark/benchmark.h>

namespace
{
SettingsManager& settingsWithoutTheSystemKeyring()
{
    // The static local runs this lambda once, however often the benchmarks are called, and the
    // store is set before this function first asks for the instance.
    static auto* settings = []
    {
        SettingsManager::setCredentialStoreForTesting (std::make_shared<InMemoryCredentialStore>());
        return SettingsManager::getInstance();
    }();
    return *settings;
}

void setDebugLevel (bool on)
{
    auto& settings = settingsWithoutTheSystemKeyring();
    {
        // The lock covers only the edit of the shared tree; the inner scope releases it before
        // save() runs.
        const juce::ScopedLock sl (settings.getLock());
        auto* logging = new juce::DynamicObject();
        logging->setProperty ("level", on ? "DEBUG" : "INFO");
        // This replaces the whole "logging" object, so other properties under it are dropped. The
        // var takes reference-counted ownership of the new object.
        settings.getConfigData().getDynamicObject()->setProperty ("logging", juce::var (logging));
    }
    settings.save();
}

/** A log call from the audio thread: it must neither allocate nor wait. */
void logFromTheAudioThread (benchmark::State& state, bool debugCall, bool debugLevel)
{
    setDebugLevel (debugLevel);
    auto* logger = OVLogger::getInstance();
    const juce::String message ("LiveMode: rebuilt 3 clips for the next bar line at 1234.5 beats");

    // Stays in force until the function returns, so the warm-up calls take the same realtime route
    // as the measured ones.
    const OVLogger::ScopedRealtimeContext realtime;
    // The first calls of a thread may set up its thread-local data and the level texts.
    logger->logInfo ("warm-up");
    logger->logDebug ("warm-up");

    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        orvantis::bench::ScopedAllocationCount count;
        if (debugCall)
            logger->logDebug (message);
        else
            logger->logInfo (message);
        // Summed over all iterations, so a single allocation in any of them fails the run.
        allocations += count.count();
    }

    state.counters["allocations"] = (double) allocations;
    if (allocations != 0)
        state.SkipWithError ("a log call of the audio thread allocated");

    logger->flushQueuedLines();
}

void realtimeLogInfo (benchmark::State& state)
{
    logFromTheAudioThread (state, false, false);
}
void realtimeLogDebugWhileOff (benchmark::State& state)
{
    logFromTheAudioThread (state, true, false);
}
void realtimeLogDebugWhileOn (benchmark::State& state)
{
    logFromTheAudioThread (state, true, true);
}

/** A log line of an ordinary thread: one append-mode write of the shared file. */
void logInfoFromAnotherThread (benchmark::State& state)
{
    settingsWithoutTheSystemKeyring();
    auto* logger = OVLogger::getInstance();
    const juce::String message ("ChordGen: generated 4 variants");

    for (auto _ : state)
        logger->logInfo (message);
}

void readAnAlgorithmParameter (benchmark::State& state)
{
    auto& settings = settingsWithoutTheSystemKeyring();
    // The stored 2 differs from the fallback 0 used below, so the two results can be told apart.
    settings.setAlgorithmIntParam ("bassfromchord", "octave", 2);

    for (auto _ : state)
        benchmark::DoNotOptimize (settings.getAlgorithmIntParam ("bassfromchord", "octave", 0));
}

/** A save of a document with a full history and remembered parameters of every algorithm. */
void saveATypicalDocument (benchmark::State& state)
{
    auto& settings = settingsWithoutTheSystemKeyring();

    // Eleven ids with twelve parameters each give 132 values, from 0 to 2.75. Repeated calls write
    // the same keys again.
    for (const auto* id : { "shrinkexpand", "bassfromchord", "melodyvariationmarkov", "melodyvariationy", "chordmelodyshuffle", "acidbass",
                            "chordgen", "motifextractor", "chord2melody", "arranger", "riffgenerator" })
        for (int p = 0; p < 12; ++p)
            settings.setAlgorithmFloatParam (id, "parameter" + juce::String (p), 0.25f * (float) p);

    {
        const juce::ScopedLock sl (settings.getLock());
        juce::Array<juce::var> history;
        for (int i = 0; i < 20; ++i)
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("timestamp", juce::Time::currentTimeMillis());
            entry->setProperty ("noteCount", 16);
            entry->setProperty ("name", "Generation " + juce::String (i));
            history.add (juce::var (entry));
        }
        // Replaces the array rather than appending, so the history holds 20 entries however often
        // the benchmark is called.
        settings.getConfigData().getDynamicObject()->setProperty ("midiHistory", history);
    }

    for (auto _ : state)
        settings.save();
}
} // namespace

BENCHMARK (realtimeLogInfo);
BENCHMARK (realtimeLogDebugWhileOff);
BENCHMARK (realtimeLogDebugWhileOn);
BENCHMARK (logInfoFromAnotherThread);
BENCHMARK (readAnAlgorithmParameter);
BENCHMARK (saveATypicalDocument)->Unit (benchmark::kMicrosecond);

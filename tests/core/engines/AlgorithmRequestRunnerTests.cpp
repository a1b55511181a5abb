/*
 * Drives whole requests through the runner and checks the generations, log lines and files that
 * come out. The harness registers scripted algorithms under chosen ids. A request writes the input
 * buffer to a temporary file, runs the algorithms away from the message thread, loads and trims
 * their result files, and hands the list to a completion on the message loop. A test therefore has
 * to pump messages before it looks at the outcome. Later tests cover shutdown during and before a
 * request, and the last one checks the naming rules by themselves.
 */
#include "algorithms/registry/AlgorithmManager.h"
#include "core/engines/AlgorithmRequestRunner.h"
#include "core/engines/GenerationManager.h"
#include "core/engines/GenerationNaming.h"
#include "core/engines/RecordingEngine.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "helpers/RequestRunnerHarness.h"
#include "helpers/ScopedVariable.h"
#include "helpers/ScriptedAlgorithm.h"
#include "helpers/TestHome.h"
#include "platform/PrivateFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using orvantis::test::FixtureNote;
using orvantis::test::ScriptedAlgorithm;

/** The runner's members, with algorithms registered by the test. */
struct RunnerHarness : orvantis::test::RequestRunnerHarness
{
    ScriptedAlgorithm& add (const juce::String& id, ScriptedAlgorithm::Script script, const juce::String& tag = "test")
    {
        auto algorithm = std::make_unique<ScriptedAlgorithm> (id, tag, std::move (script));
        // The reference is taken before the move, which leaves the local pointer null. It stays
        // valid as long as the map keeps this entry; a second registration under the same id
        // destroys the object.
        auto& ref = *algorithm;
        algorithms->algorithms[id] = std::move (algorithm);
        return ref;
    }

    /** An algorithm that writes one result per entry of `labels` with `notes`. */
    ScriptedAlgorithm& addWriting (const juce::String& id, juce::StringArray labels, std::vector<FixtureNote> notes = { { 60, 0.0, 1.0 } })
    {
        // Labels and notes are captured by value, since the script runs after this function has
        // returned.
        return add (id,
                    [labels, notes] (const juce::File& in, const juce::File& out, const BaseAlgorithm::Parameters&, int)
                    {
                        std::vector<BaseAlgorithm::Result> results;
                        for (const auto& label : labels)
                            results.push_back (ScriptedAlgorithm::writeResult (in, out, "test", label, notes));
                        return results;
                    });
    }

    /** Runs one request to its completion on the message loop. */
    juce::Array<Generation> run (const juce::Array<juce::String>& ids, const juce::var& params = {},
                                 const juce::MidiBuffer& input = orvantis::test::makeBuffer ({ { 60, 0.0, 1.0 } }))
    {
        return runRequest (ids, params, input);
    }
};

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The object is reference counted, and the var returned below takes over its ownership.
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty (name, value);
    return juce::var (o);
}

/** The private folder of the input files (made on first use). */
juce::File inputFolder()
{
    return orvantis::platform::getPrivateTemporaryFolder (AlgorithmMidiFiles::inputFolderName);
}

int largestPosition (const juce::MidiBuffer& midi)
{
    // The last event of these buffers is a note-off, so this is the sample at which the music
    // ends.
    return midi.isEmpty() ? 0 : midi.getLastEventTime();
}
} // namespace

//==============================================================================
TEST (AlgorithmRequestRunner, TheResultFolderFollowsXdgConfigHome)
{
    const auto moved = orvantis::test::home().getChildFile ("elsewhere/config");
    const orvantis::test::ScopedVariable variable ("XDG_CONFIG_HOME", moved.getFullPathName());

    EXPECT_EQ (AlgorithmRequestRunner::getResultFolder(), moved.getChildFile ("Orvantis/Cache"));
    // Asking for the folder also creates it together with its parents, as nothing before this
    // point made them.
    EXPECT_TRUE (moved.getChildFile ("Orvantis/Cache").isDirectory());
}

TEST (AlgorithmRequestRunner, LoopLengthFollowsTheRecordingTempoOverTheHostTempo)
{
    RunnerHarness harness;
    harness.recording.tempo = 120.0;
    harness.hostTempo = 60.0;
    // Read back at 60 BPM a beat lasts one second: this note runs from 6 s to 10 s.
    harness.addWriting ("chordgen", { "a" }, { { 60, 6.0, 4.0 } });

    // The declared 4 seconds belong to the recording at 120 BPM. Played at 60 BPM the same beats
    // last 4 * 120 / 60 = 8 seconds, and the result is cut there, 2 seconds before its own end.
    const auto generations = harness.run ({ "chordgen" }, object ({ { "loopDurationSeconds", 4.0 } }));

    ASSERT_EQ (generations.size(), 1);
    EXPECT_DOUBLE_EQ (generations[0].loopEndTime, 8.0);
    EXPECT_EQ (largestPosition (generations[0].midi), 8 * 44100);
    EXPECT_TRUE (orvantis::test::logContains ("declaredDur=4.000s correctedDur=8.000s"));
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm output trimmed: " + generations[0].id
                                              + " duration=10.000s -> 8.000s target=8.000s (raw=4.000s)"));
}

TEST (AlgorithmRequestRunner, MissingTempoLeavesTheLoopLengthAsDeclared)
{
    struct Case
    {
        double recordingTempo, hostTempo;
    };
    // With either tempo missing there is no usable ratio: 4 * 0 / 60 would remove the loop, and
    // 120 / 0 is no finite factor. Two negative tempos would divide to a plausible 1, so they have
    // to be judged one by one.
    for (const auto c : { Case { 0.0, 60.0 }, Case { 120.0, 0.0 }, Case { -1.0, -1.0 } })
    {
        RunnerHarness harness;
        harness.recording.tempo = c.recordingTempo;
        harness.hostTempo = c.hostTempo;
        // Twenty beats last 20 seconds at 60 BPM and 10 at the fallback of 120, so the note passes
        // the 4 second limit in all three cases and the cut is visible.
        harness.addWriting ("chordgen", { "a" }, { { 60, 0.0, 20.0 } });

        const auto generations = harness.run ({ "chordgen" }, object ({ { "loopDurationSeconds", 4.0 } }));
        ASSERT_EQ (generations.size(), 1);
        EXPECT_DOUBLE_EQ (generations[0].loopEndTime, 4.0);
        EXPECT_EQ (largestPosition (generations[0].midi), 4 * 44100);
    }
}

TEST (AlgorithmRequestRunner, WithoutALoopLengthNothingIsTrimmed)
{
    // No parameters, a zero and a negative length all mean that there is no loop. The stored loop
    // end is then 0, and the negative value must not find its way into the generation.
    for (const auto& params : { juce::var(), object ({ { "loopDurationSeconds", 0.0 } }), object ({ { "loopDurationSeconds", -3.0 } }) })
    {
        RunnerHarness harness;
        harness.addWriting ("chordgen", { "a" }, { { 60, 0.0, 20.0 } });

        const auto generations = harness.run ({ "chordgen" }, params);
        ASSERT_EQ (generations.size(), 1);
        EXPECT_DOUBLE_EQ (generations[0].loopEndTime, 0.0);
        // The twenty beats keep their full 10 seconds at 120 BPM.
        EXPECT_EQ (largestPosition (generations[0].midi), 10 * 44100);
    }
    EXPECT_TRUE (orvantis::test::logContains ("declaredDur=0.000s correctedDur=0.000s"));
}

TEST (AlgorithmRequestRunner, EmptyRequestWritesAndDeletesItsInputAndCompletesEmpty)
{
    RunnerHarness harness;
    const auto generations = harness.run ({});

    EXPECT_TRUE (generations.isEmpty());
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm execution started with 0 algorithms"));
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm execution completed, generated 0 variations"));
    EXPECT_TRUE (orvantis::test::logContains ("Temp MIDI written: "));
    // The folder stays for later requests; just the input file goes. Files left behind would pile
    // up with each request.
    EXPECT_TRUE (inputFolder().isDirectory());
    EXPECT_EQ (inputFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (AlgorithmRequestRunner, NumbersCountTheStoredGenerationsAndSkipUnknownIds)
{
    orvantis::test::enableDebugLogging();

    RunnerHarness harness;
    harness.addWriting ("chordgen", { "a" });
    harness.addWriting ("acidbass", { "b" });

    juce::Array<Generation> stored;
    // Nine stored generations make the next number 10. The unknown id between the two algorithms
    // uses up no number, so the second result becomes 11 and not 12.
    for (int i = 0; i < 9; ++i)
        stored.add (Generation());
    harness.generations.restoreGenerations (stored);

    const auto generations = harness.run ({ "chordgen", "not-registered", "acidbass" });

    ASSERT_EQ (generations.size(), 2);
    EXPECT_EQ (generations[0].filename, "ChordGen_10.mid");
    EXPECT_EQ (generations[0].transformationType, "Chord Generator");
    EXPECT_EQ (generations[1].filename, "AcidBass_11.mid");
    EXPECT_EQ (generations[1].algorithmName, "acidbass");
    EXPECT_TRUE (orvantis::test::logContains ("AlgorithmManager: Unknown algorithm: not-registered"));
    // The starting line counts the ids that were asked for, the unknown one included, while the
    // closing line counts the generations made.
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm execution started with 3 algorithms"));
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm execution completed, generated 2 variations"));
}

TEST (AlgorithmRequestRunner, EachGenerationGetsAFreshIdAndTheRequestsTiming)
{
    RunnerHarness harness;
    harness.hostTempo = 100.0;
    harness.sampleRate = 48000.0;
    harness.addWriting ("riffgenerator", { "x", "y" });

    // Taken before the request, so it is a lower bound for the timestamps. Both results may fall
    // into the same millisecond, which is why they are compared with "not later than" below.
    const auto before = juce::Time::currentTimeMillis();
    const auto generations = harness.run ({ "riffgenerator" }, object ({ { "intensity", 3 } }));

    ASSERT_EQ (generations.size(), 2);
    EXPECT_NE (generations[0].id, generations[1].id);
    EXPECT_EQ (generations[0].id.length(), 32);
    EXPECT_GE (generations[0].timestamp, before);
    EXPECT_LE (generations[0].timestamp, generations[1].timestamp);
    // This id has no naming rule of its own, so the file gets the general name with a running
    // number and the type is the bare id.
    EXPECT_EQ (generations[0].filename, "generation_01.mid");
    EXPECT_EQ (generations[1].filename, "generation_02.mid");
    EXPECT_EQ (generations[0].transformationType, "riffgenerator");
    EXPECT_DOUBLE_EQ (generations[0].generationTempo, 100.0);
    EXPECT_DOUBLE_EQ (generations[0].sampleRateHz, 48000.0);
    EXPECT_EQ ((int) generations[0].parameters["intensity"], 3);
    EXPECT_FALSE (generations[0].isFavorite);
    EXPECT_TRUE (generations[0].targetReceiverUuid.isEmpty());

    // Read back at 100 BPM and 48000 Hz: a beat is 28800 samples.
    EXPECT_EQ (largestPosition (generations[0].midi), 28800);
}

TEST (AlgorithmRequestRunner, MissingTempoAndRateTakeTheFallbacksInTheGeneration)
{
    RunnerHarness harness;
    harness.hostTempo = 0.0;
    harness.sampleRate = 0.0;
    harness.addWriting ("chordgen", { "a" });

    const auto generations = harness.run ({ "chordgen" }, object ({ { "loopDurationSeconds", 2.0 } }));

    ASSERT_EQ (generations.size(), 1);
    // The generation stores the values that were really used, not the zeros that came in. Anything
    // that later converts its positions back to time needs the matching tempo and rate.
    EXPECT_DOUBLE_EQ (generations[0].generationTempo, 120.0);
    EXPECT_DOUBLE_EQ (generations[0].sampleRateHz, 44100.0);
    // One beat at 120 BPM and 44100 Hz is 22050 samples, well inside the 2 second loop, so the
    // position shows the fallbacks and not a cut.
    EXPECT_EQ (largestPosition (generations[0].midi), 22050);
}

TEST (AlgorithmRequestRunner, LabelsEnterTheNamesOfTheAlgorithmsThatUseThem)
{
    RunnerHarness harness;
    harness.addWriting ("shrinkexpand", { "1_5x" });

    const auto generations = harness.run ({ "shrinkexpand" });
    ASSERT_EQ (generations.size(), 1);
    // The underscore of the label turns into a decimal point in the displayed type, but stays as
    // it is in the file name.
    EXPECT_EQ (generations[0].transformationType, "Shrink/Expand 1.5x");
    EXPECT_EQ (generations[0].filename, "ShrinkExpand_1_5x-01.mid");
}

TEST (AlgorithmRequestRunner, FailedResultCostsItsPauseButMakesNoGeneration)
{
    RunnerHarness harness;
    harness.add ("chordgen",
                 [] (const juce::File& in, const juce::File& out, const BaseAlgorithm::Parameters&, int)
                 {
                     // The failed result stands between two good ones, so the test also shows that
                     // a failure does not end the processing of the list.
                     return std::vector<BaseAlgorithm::Result> {
                         ScriptedAlgorithm::writeResult (in, out, "test", "one", { { 60, 0.0, 1.0 } }),
                         ScriptedAlgorithm::failedResult ("two", "Exception: out of notes"),
                         ScriptedAlgorithm::writeResult (in, out, "test", "three", { { 62, 0.0, 1.0 } }),
                     };
                 });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto generations = harness.run ({ "chordgen" });
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_EQ (generations.size(), 2);
    // The bound covers the pauses of three results, the failed one among them. There is no upper
    // bound, because a busy machine may take longer.
    EXPECT_GE (elapsed, 150.0);
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm failed: chordgen - two"));
    // The third result gets number 2: a failure leaves no gap in the numbering.
    EXPECT_EQ (generations[1].filename, "ChordGen_02.mid");
}

TEST (AlgorithmRequestRunner, VariationCountIsReadAsANumberAndCapped)
{
    struct Case
    {
        juce::var value;
        bool present;
        int expected;
    };
    // Text that holds a number is converted, and a large count is cut to the maximum. Zero and
    // negative counts reach the algorithm unchanged, so an algorithm has to cope with them. A
    // missing count means 1.
    const Case cases[] = {
        { juce::var ("3"), true, 3 }, { juce::var (5), true, 5 },   { juce::var (1000), true, AlgorithmRequestRunner::maxVariationCount },
        { juce::var (0), true, 0 },   { juce::var (-2), true, -2 }, { juce::var(), false, 1 },
    };

    for (const auto& c : cases)
    {
        RunnerHarness harness;
        // The start value differs from each expected count, so an algorithm that was never run
        // cannot pass for one that received 0 or -2.
        int seen = -100;
        harness.add ("chordgen",
                     [&seen] (const juce::File&, const juce::File&, const BaseAlgorithm::Parameters&, int count)
                     {
                         seen = count;
                         return std::vector<BaseAlgorithm::Result>();
                     });

        harness.run ({ "chordgen" }, c.present ? object ({ { "variationCount", c.value } }) : object ({}));
        EXPECT_EQ (seen, c.expected) << c.value.toString();
    }
}

TEST (AlgorithmRequestRunner, AlgorithmGetsTheParametersAndASeedFromItsTag)
{
    RunnerHarness harness;
    BaseAlgorithm::Parameters seen;
    juce::File seenInput, seenFolder;
    harness.add (
        "chordgen",
        [&] (const juce::File& in, const juce::File& out, const BaseAlgorithm::Parameters& p, int)
        {
            seen = p;
            seenInput = in;
            seenFolder = out;
            return std::vector<BaseAlgorithm::Result>();
        },
        "cg");

    harness.run ({ "chordgen" }, object ({ { "mood", "dark" } }));

    EXPECT_EQ (seen.values["mood"].toString(), "dark");
    // The seed uses 24 bits: the hash of the tag in the upper eight and a remainder in the lower
    // sixteen.
    EXPECT_LT (seen.seed, 1u << 24);

    const juce::String tag ("cg");
    int tagHash = 0;
    // For "cg", 'c' gives 99, and then 99 * 31 + 103 = 3172, which is 100 modulo 256. The seed
    // therefore lies between 100 * 65536 and 100 * 65536 + 65535. Changing this hash would change
    // the seed range of every tag.
    for (int i = 0; i < tag.length(); ++i)
        tagHash = (tagHash * 31 + (int) tag[i]) % 256;
    EXPECT_EQ ((int) (seen.seed >> 16), tagHash);

    EXPECT_EQ (seenFolder, AlgorithmRequestRunner::getResultFolder());
    EXPECT_TRUE (seenFolder.getFullPathName().endsWith ("Orvantis/Cache"));
    EXPECT_TRUE (seenInput.getFileName().startsWith ("orvantis_input_"));
    EXPECT_FALSE (seenInput.exists()); // deleted when the request ended
}

TEST (AlgorithmRequestRunner, LaterEditsOfTheCallersObjectReachNeitherTheRunNorTheGenerations)
{
    RunnerHarness harness;
    // Holds the algorithm inside its run until the caller has changed the object. Without it the
    // run could read the parameters before the edit, and the test would pass by luck.
    std::atomic<bool> release { false };
    juce::String seenMood;
    harness.add (
        "chordgen",
        [&] (const juce::File& in, const juce::File& out, const BaseAlgorithm::Parameters& p, int)
        {
            while (! release.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            seenMood = p.values["mood"].toString();
            return std::vector<BaseAlgorithm::Result> { ScriptedAlgorithm::writeResult (in, out, "test", "a", { { 60, 0.0, 1.0 } }) };
        });

    // Copying a juce::var that holds an object copies just the reference. The runner has to clone
    // the object itself, or the edit below would reach the run and the stored generation.
    auto params = object ({ { "mood", "dark" } });
    bool done = false;
    juce::Array<Generation> generations;
    harness.runner->executeAlgorithmsAsync (orvantis::test::makeBuffer ({ { 60, 0.0, 1.0 } }), { "chordgen" }, params,
                                            [&] (juce::Array<Generation> list)
                                            {
                                                generations = list;
                                                done = true;
                                            });

    // The edit must come after the request was handed over and before the release.
    params.getDynamicObject()->setProperty ("mood", "bright");
    release = true;
    ASSERT_TRUE (orvantis::test::runMessageLoopUntil ([&done] { return done; }));

    EXPECT_EQ (seenMood, "dark");
    ASSERT_EQ (generations.size(), 1);
    EXPECT_EQ (generations[0].parameters["mood"].toString(), "dark");
}

TEST (AlgorithmRequestRunner, RunsOnOneRegisteredObjectNeverOverlap)
{
    RunnerHarness harness;
    auto& algorithm = harness.add ("chordgen",
                                   [] (const juce::File&, const juce::File&, const BaseAlgorithm::Parameters&, int)
                                   {
                                       // The pause widens the time in which a second run could
                                       // enter, so that missing exclusion shows in the counter.
                                       std::this_thread::sleep_for (std::chrono::milliseconds (40));
                                       return std::vector<BaseAlgorithm::Result>();
                                   });

    // A plain int is enough, because the completions arrive on the message loop that this same
    // thread pumps.
    int completed = 0;
    // All four requests are handed over before any message is pumped, so they compete for the one
    // registered object.
    for (int i = 0; i < 4; ++i)
        harness.runner->executeAlgorithmsAsync ({}, { "chordgen" }, {}, [&completed] (juce::Array<Generation>) { ++completed; });

    ASSERT_TRUE (orvantis::test::runMessageLoopUntil ([&completed] { return completed == 4; }));
    // Requests that meet a busy algorithm wait their turn; none is dropped or merged with another.
    EXPECT_EQ (algorithm.runs.load(), 4);
    EXPECT_EQ (algorithm.mostConcurrentRuns.load(), 1);
}

//==============================================================================
struct UnusableResultCase
{
    const char* name;
    std::function<juce::String (const juce::File& folder)> makeFile; // returns the path reported as the result
};

class AlgorithmRequestRunnerUnusableResult : public ::testing::TestWithParam<UnusableResultCase>
{
};

TEST_P (AlgorithmRequestRunnerUnusableResult, GivesNoGenerationAndAReason)
{
    RunnerHarness harness;
    // Copied out of the parameter, so that the script owns the function it calls later.
    const auto makeFile = GetParam().makeFile;
    harness.add ("chordgen",
                 [makeFile] (const juce::File&, const juce::File& out, const BaseAlgorithm::Parameters&, int)
                 {
                     BaseAlgorithm::Result result;
                     // The algorithm claims success each time. The runner has to find out from the
                     // file itself that there is nothing to load, and then treat the result like a
                     // reported failure.
                     result.success = true;
                     result.variantLabel = "bad";
                     result.outputFile = makeFile (out);
                     return std::vector<BaseAlgorithm::Result> { result };
                 });

    const auto generations = harness.run ({ "chordgen" });

    EXPECT_TRUE (generations.isEmpty());
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm output unusable: result file"));
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm failed: chordgen - bad"));
    EXPECT_TRUE (orvantis::test::logContains ("Algorithm execution completed, generated 0 variations"));
}

// The cases differ in how the file is unusable, yet all must end in the same log lines. Their
// names become part of the test names and so must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P (Table, AlgorithmRequestRunnerUnusableResult,
                          ::testing::Values (UnusableResultCase { "Missing",
                                                                  [] (const juce::File& folder)
                                                                  { return folder.getChildFile ("never-written.mid").getFullPathName(); } },
                                             UnusableResultCase { "NoPath", [] (const juce::File&) { return juce::String(); } },
                                             UnusableResultCase { "Empty",
                                                                  [] (const juce::File& folder)
                                                                  {
                                                                      auto file = folder.getChildFile ("empty.mid");
                                                                      file.create();
                                                                      return file.getFullPathName();
                                                                  } },
                                             UnusableResultCase { "NotMidi",
                                                                  [] (const juce::File& folder)
                                                                  {
                                                                      auto file = folder.getChildFile ("text.mid");
                                                                      file.replaceWithText ("these are not the notes you are looking for");
                                                                      return file.getFullPathName();
                                                                  } },
                                             UnusableResultCase { "Smpte",
                                                                  [] (const juce::File& folder)
                                                                  {
                                                                      juce::MidiFile midi;
                                                                      orvantis::test::setTimecodeFormat (midi);
                                                                      midi.addTrack (orvantis::test::makeSequence ({ { 60, 0.0, 1.0 } }));
                                                                      auto file = folder.getChildFile ("smpte.mid");
                                                                      // JUCE's FileOutputStream continues at the end of an
                                                                      // existing file, so an older file of this name has
                                                                      // to go first.
                                                                      file.deleteFile();
                                                                      // The stream is destroyed on return from the lambda,
                                                                      // so its data is on disk before the runner opens the
                                                                      // path.
                                                                      juce::FileOutputStream out (file);
                                                                      midi.writeTo (out);
                                                                      return file.getFullPathName();
                                                                  } }),
                          [] (const ::testing::TestParamInfo<UnusableResultCase>& info) { return std::string (info.param.name); });

TEST (AlgorithmRequestRunner, InputThatCannotBeWrittenCompletesEmptyWithoutRunning)
{
    orvantis::test::enableDebugLogging();

    // Someone else's file sits where the private input folder belongs.
    const auto folder = inputFolder();
    // inputFolder() has just created the directory, which must be removed before a plain file can
    // take its path.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("squatter"));

    RunnerHarness harness;
    auto& algorithm = harness.addWriting ("chordgen", { "a" });
    const auto generations = harness.run ({ "chordgen" });

    EXPECT_TRUE (generations.isEmpty());
    // The input is written before any algorithm is called, so a failure there ends the request
    // early. The completion still arrives, with an empty list, or run() would wait in vain.
    EXPECT_EQ (algorithm.runs.load(), 0);
    EXPECT_TRUE (orvantis::test::logContains ("ERROR: Failed to create temp MIDI file for algorithm input"));
    EXPECT_FALSE (orvantis::test::logContains ("Algorithm execution started"));
}

//==============================================================================
TEST (AlgorithmRequestRunner, DestroyingTheRunnerWaitsForTheRunningAlgorithmAndDropsTheCompletion)
{
    // Held by pointer so that the harness can be destroyed in the middle of the test, while the
    // flags its script refers to are still alive.
    auto harness = std::make_unique<RunnerHarness>();
    std::atomic<bool> started { false }, finished { false };
    auto& second = harness->addWriting ("acidbass", { "b" });
    harness->add ("chordgen",
                  [&] (const juce::File&, const juce::File&, const BaseAlgorithm::Parameters&, int)
                  {
                      started = true;
                      std::this_thread::sleep_for (std::chrono::milliseconds (300));
                      finished = true;
                      return std::vector<BaseAlgorithm::Result>();
                  });

    bool completed = false;
    harness->runner->executeAlgorithmsAsync ({}, { "chordgen", "acidbass" }, {},
                                             [&completed] (juce::Array<Generation>) { completed = true; });

    // Shutdown has to meet an algorithm that is already running. Called earlier, it could stop the
    // request before the first run, and `finished` would stay false.
    while (! started.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    harness->runner->shutdown (20);    // a deadline shorter than the run
    EXPECT_TRUE (finished.load());     // ... yet the run ended before the processor could go away
    EXPECT_EQ (second.runs.load(), 0); // and the request did not go on with its next algorithm

    harness.reset();
    // The queues are drained after the harness is gone. Only then does an unset flag mean that the
    // completion was dropped, and not that it was still on its way.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (orvantis::test::EventDeadline::milliseconds));
    EXPECT_TRUE (orvantis::test::runPendingMessages());
    EXPECT_FALSE (completed);
}

TEST (AlgorithmRequestRunner, RequestAfterShutdownDoesNotRun)
{
    RunnerHarness harness;
    auto& algorithm = harness.addWriting ("chordgen", { "a" });
    // Shutdown comes before the request here, so the request is refused as a whole: no run and no
    // completion, not even one with an empty list.
    harness.runner->shutdown();

    bool completed = false;
    harness.runner->executeAlgorithmsAsync ({}, { "chordgen" }, {}, [&completed] (juce::Array<Generation>) { completed = true; });
    // Waiting for jobs and messages gives a request that was wrongly accepted the chance to show
    // itself before the checks.
    EXPECT_TRUE (BackgroundJobs::getInstance().waitForAllJobs (orvantis::test::EventDeadline::milliseconds));
    EXPECT_TRUE (orvantis::test::runPendingMessages());

    EXPECT_EQ (algorithm.runs.load(), 0);
    EXPECT_FALSE (completed);
}

//==============================================================================
TEST (GenerationNaming, EveryAlgorithmNamesItsGenerations)
{
    struct Case
    {
        const char* id;
        const char* label;
        int number;
        const char* type;
        const char* file;
    };
    // Numbers are padded to at least two digits, and 100 keeps its three. Some algorithms put the
    // label into type and file, others ignore it. Just the label of shrinkexpand has its
    // underscore shown as a point; "walking_bass" stays as it is. Ids are matched with their case,
    // so "ChordGen" falls back to the bare id and the general file name, like the unlisted
    // "chord2melody".
    const Case cases[] = {
        { "shrinkexpand", "0_5x", 3, "Shrink/Expand 0.5x", "ShrinkExpand_0_5x-03.mid" },
        { "bassfromchord", "walking_bass", 12, "Bass From Chord walking_bass", "BassFromChord_walking_bass-12.mid" },
        { "melodyvariationmarkov", "v1", 1, "Variation Markov", "Variation_Markov-01.mid" },
        { "melodyvariationy", "v1", 9, "Variation Y", "Variation_Y-09.mid" },
        { "chordmelodyshuffle", "x", 10, "Shuffle", "Shuffle-10.mid" },
        { "acidbass", "x", 2, "Acid Bass", "AcidBass_02.mid" },
        { "chordgen", "x", 100, "Chord Generator", "ChordGen_100.mid" },
        { "motifextractor", "x", 4, "Motif Extractor", "MotifExtract_04.mid" },
        { "arranger", "Bass", 5, "Band: Bass", "Band_Bass-05.mid" },
        { "chord2melody", "x", 6, "chord2melody", "generation_06.mid" },
        { "ChordGen", "x", 7, "ChordGen", "generation_07.mid" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (GenerationNaming::transformationTypeFor (c.id, c.label), c.type) << c.id;
        EXPECT_EQ (GenerationNaming::filenameFor (c.id, c.label, c.number), c.file) << c.id;
    }
}

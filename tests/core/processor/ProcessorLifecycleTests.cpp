/*
 * Takes the processor through its life without a host: preparing with missing, invalid and changed
 * rates, answering bus and program queries, reading its settings, running algorithm requests and
 * being destroyed with requests still open. Results are read back through the getters, the atomic
 * sample rates of the two engines and the log. The settings file has to be on disk before the
 * processor is constructed. Completions of algorithm requests arrive through the message loop, so
 * a test has to pump that loop before it judges whether one came.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/MidiFixtures.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// With withInputBus false the list of input buses stays empty, which differs from a bus that is
// present but disabled. Hosts may describe an instrument either way, so the tests need both forms.
juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet input, juce::AudioChannelSet output, bool withInputBus)
{
    juce::AudioProcessor::BusesLayout layout;
    if (withInputBus)
        layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST (ProcessorLifecycle, PrepareWithoutARateWorksAt44100AndLogsIt)
{
    OrvantisAudioProcessor processor;
    processor.prepareToPlay (0.0, 512);

    EXPECT_EQ (processor.getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (processor.getGenerationEngine().sampleRate.load(), 44100.0);
    EXPECT_EQ (processor.getMasterEngine().sampleRate.load(), 44100.0);
    EXPECT_TRUE (logContains ("PluginProcessor::prepareToPlay sampleRate=44100, block=512"));

    // NaN needs its own case because each ordered comparison with it is false: a check such as
    // rate <= 0 would let it through to the engines.
    processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 64);
    EXPECT_EQ (processor.getCurrentSampleRate(), 44100.0);
}

TEST (ProcessorLifecycle, PreparingAgainMovesBothEnginesToTheNewRate)
{
    OrvantisAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // Queued but not yet played, as no block runs between the two preparations. It has to be
    // discarded by the second one and not sound at the new rate.
    processor.previewMidiNote (60, 90, -1);
    processor.prepareToPlay (48000.0, 256);

    EXPECT_EQ (processor.getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (processor.getGenerationEngine().sampleRate.load(), 48000.0);
    EXPECT_EQ (processor.getMasterEngine().sampleRate.load(), 48000.0);

    // The preview queued before the second preparation is gone: nothing sounds.
    BlockDriver driver (processor, 48000.0, 256);
    EXPECT_TRUE (driver.processBlock().isEmpty());
}

TEST (ProcessorLifecycle, AcceptsOnlyNoInputAndAStereoOutput)
{
    OrvantisAudioProcessor processor;
    const auto none = juce::AudioChannelSet::disabled();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutOf (none, stereo, false)));
    // A disabled input bus counts as no input, just like a missing one.
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutOf (none, stereo, true)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutOf (stereo, stereo, true)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutOf (none, mono, false)));
    // The output is required: a disabled one is refused just as mono is.
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutOf (none, none, false)));
}

TEST (ProcessorLifecycle, HasOneFixedProgramAndReportsItsIdentity)
{
    OrvantisAudioProcessor processor;
    // The state is saved before and after the program calls, and comparing the bytes shows that
    // neither call left a trace in what the host stores.
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    // Index 3 lies outside the single program 0. The call must be ignored, so getCurrentProgram
    // still gives 0 below.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_EQ (processor.getName(), "Orvantis Master Instrument");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
}

TEST (ProcessorLifecycle, StartupLinesNameTheBuildTheHostAndTheMachine)
{
    {
        // The processor lives only inside this block, so its destructor has already logged the
        // shutdown line when the messages are read.
        OrvantisAudioProcessor processor;
    }

    const auto messages = logMessages();
    // indexOf compares whole entries, so the line has to match in full, and it gives -1 when there
    // is none. With no host around, JUCE describes the host as Unknown and the wrapper as
    // Undefined.
    const auto pluginLine = messages.indexOf ("Orvantis Master Instrument v1.1.6 (" + juce::String (__DATE__) + ") | Unknown | Undefined | JUCE "
                                              + juce::SystemStats::getJUCEVersion());
    ASSERT_GE (pluginLine, 0) << messages.joinIntoString ("\n");

    // The system line must directly follow the plug-in line. If nothing followed, StringArray
    // would return an empty string and the checks below would fail without reading out of bounds.
    const auto& systemLine = messages[pluginLine + 1];
    EXPECT_TRUE (systemLine.startsWith ("System: Linux")) << systemLine;
    EXPECT_TRUE (systemLine.contains (" (" + juce::String (juce::SystemStats::getNumCpus()) + " cores) | ")) << systemLine;
    EXPECT_TRUE (systemLine.endsWith (" MB RAM | x86_64")) << systemLine;

    // Nothing may be logged after the shutdown line, so it is looked up as the last entry and not
    // merely searched for.
    EXPECT_EQ (messages[messages.size() - 1], "Orvantis shutting down");
}

TEST (ProcessorLifecycle, TranscriptionOptionsComeFromTheSettings)
{
    const auto settingsFile = home().getChildFile (".config").getChildFile ("orvantis").getChildFile ("config.json");
    settingsFile.getParentDirectory().createDirectory();
    // Most values here are out of range or in the wrong order on purpose. Sensitivity 30 comes
    // back as 0.3, split 2.0 as 0.95 and duration 0.001 as 0.01. The range 90 to 40 comes back as
    // 40 to 90, and the single number 9 yields three options: quantising on, root 3 and mode 1.
    settingsFile.replaceWithText (R"({ "transcription": { "noteSensitivity": 30, "splitSensitivity": 2.0, "minDuration": 0.001,
                                       "noteRangePreset": 3, "noteRangeMin": 90, "noteRangeMax": 40, "scaleQuantize": 9 } })");

    OrvantisAudioProcessor processor;
    const auto options = processor.getTranscription().parameters.load();

    EXPECT_FLOAT_EQ (options.noteSensitivity, 0.3f);
    EXPECT_FLOAT_EQ (options.splitSensitivity, 0.95f);
    EXPECT_FLOAT_EQ (options.minNoteLength, 0.01f);
    EXPECT_EQ (options.noteRangeLow, 40);
    EXPECT_EQ (options.noteRangeHigh, 90);
    EXPECT_TRUE (options.scaleQuantize);
    EXPECT_EQ (options.scaleRoot, 3);
    EXPECT_EQ (options.scaleMode, 1);
}

TEST (ProcessorLifecycle, AutoRecordSwitchIsLogged)
{
    OrvantisAudioProcessor processor;
    // A fresh processor starts with this switch on, so going off and then on makes both calls real
    // changes.
    processor.setAutoRecordOnPlay (false);
    processor.setAutoRecordOnPlay (true);

    EXPECT_TRUE (processor.isAutoRecordOnPlay());
    EXPECT_TRUE (logContains ("Auto-record on DAW play: DISABLED"));
    EXPECT_TRUE (logContains ("Auto-record on DAW play: ENABLED"));
}

TEST (ProcessorLifecycle, AlgorithmRequestRunsOnItsOwnThreadAndReturnsGenerations)
{
    OrvantisAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    auto params = juce::JSON::parse (R"({"variationCount": 1, "loopDurationSeconds": 2.0})");
    bool done = false;
    juce::Array<Generation> result;

    // The completion writes to locals of this test by reference. The wait below pumps the message
    // loop in the same frame, so they still exist when it runs.
    processor.executeAlgorithmsAsync (fourQuarterNotes(), { "shrinkexpand" }, params, [&] (juce::Array<Generation> generations)
    {
        result = generations;
        done = true;
    });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return done; }));
    ASSERT_FALSE (result.isEmpty());
    EXPECT_EQ (result.getFirst().algorithmName, "shrinkexpand");
    // 32 characters is the length of a juce::Uuid written as hex digits without dashes.
    EXPECT_EQ (result.getFirst().id.length(), 32);
}

TEST (ProcessorLifecycle, DestroyingTheProcessorWaitsForItsRequestsAndDropsTheirCompletions)
{
    // Declared outside the block, so a completion that came after the processor's end would still
    // have a live variable to write to and would be noticed.
    bool called = false;
    {
        OrvantisAudioProcessor processor;
        auto params = juce::JSON::parse (R"({"variationCount": 3})");
        for (int i = 0; i < 3; ++i)
            processor.executeAlgorithmsAsync (fourQuarterNotes(), { "shrinkexpand", "bassfromchord" }, params,
                                              [&] (juce::Array<Generation>) { called = true; });
    }

    // A completion posted before the destructor ran would only be delivered now. Without this pass
    // the check below would hold even if one were waiting in the queue.
    ASSERT_TRUE (runPendingMessages());
    EXPECT_FALSE (called);
}

// The processor as the window reaches it: the one arming rule, adding and arming, and the
// playback snapshot a UI tick reads.

#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "ReceiverTap.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Builds the smallest generation these tests need: a fresh id and one note within 11025 samples, a
// quarter of a second at 44100 Hz, inside a loop from 0 to 1 second. Without a second argument the
// receiver UUID stays empty, which means no receiver is named.
Generation generationOf (int note, const juce::String& receiverUuid = {})
{
    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = "Note " + juce::String (note) + ".mid";
    generation.midi = noteAt (note, 0, 11025);
    generation.generationTempo = 120.0;
    generation.sampleRateHz = 44100.0;
    generation.loopStartTime = 0.0;
    generation.loopEndTime = 1.0;
    generation.targetReceiverUuid = receiverUuid;
    return generation;
}
} // namespace

TEST (ProcessorDoorway, AGenerationPlaysOnItsReceiverOnlyInReceiverModeAndOnlyWhileTheReceiverIsThere)
{
    ReceiverTap receiver;
    // With a negative slot the last case would expect the same kind of value as the refusals and
    // prove nothing, so the test stops here.
    ASSERT_GE (receiver.slot(), 0);

    enum class Names { nothing, theReceiver, aGoneReceiver };
    struct Case { const char* name; bool receiverMode; Names names; int expected; };
    const Case cases[] = {
        { "receiver mode off", false, Names::theReceiver, -1 },
        { "no receiver named", true, Names::nothing, -1 },
        { "a receiver that is gone", true, Names::aGoneReceiver, -1 },
        { "its receiver, in receiver mode", true, Names::theReceiver, receiver.slot() },
    };

    for (const auto& c : cases)
    {
        // A new processor for each row, so the receiver mode of one case cannot reach the next.
        OrvantisAudioProcessor processor;
        processor.setReceiverModeEnabled (c.receiverMode);
        // The receiver that is gone is a freshly made random UUID. It is well formed, but nothing
        // has registered under it, so the lookup fails on the name and not on its format.
        const auto uuid = c.names == Names::theReceiver ? receiver.getUuid()
                        : c.names == Names::aGoneReceiver ? juce::Uuid().toString()
                                                          : juce::String();
        EXPECT_EQ (processor.slotForGeneration (generationOf (60, uuid)), c.expected) << c.name;
    }
}

TEST (ProcessorDoorway, AddingAndArmingListsTheResultsAndArmsOnlyTheFirstWithoutStartingIt)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);

    // An empty list is refused with false and must not leave anything armed.
    EXPECT_FALSE (processor.addAndArmGenerations ({}));
    EXPECT_TRUE (processor.getArmedGenerationId().isEmpty());

    const auto first = generationOf (60), second = generationOf (64);
    EXPECT_TRUE (processor.addAndArmGenerations ({ first, second }));
    EXPECT_EQ (processor.getGenerationManager().getNumGenerations(), 2);
    EXPECT_EQ (processor.getArmedGenerationId(), first.id);

    // Blocks run between arming and the start request, so an armed generation that started by
    // itself would show up as playing here.
    driver.run (4);
    EXPECT_FALSE (processor.getPlaybackSnapshot().generation.playing) << "armed, not started";

    processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    driver.run (2);
    EXPECT_EQ (processor.getPlayingGenerationId(), first.id);
}

TEST (ProcessorDoorway, ThePlaybackSnapshotFollowsAGenerationFromItsRequestToItsPlayAndTheRecorder)
{
    OrvantisAudioProcessor processor;
    processor.setAutoRecordOnPlay (false);
    BlockDriver driver (processor);

    auto idle = processor.getPlaybackSnapshot();
    EXPECT_FALSE (idle.isGenerationPlaybackActive());
    // A negative progress means there is nothing to show, which keeps it apart from 0, the very
    // start of a loop.
    EXPECT_LT (idle.generationProgress(), 0.0f);
    EXPECT_EQ (idle.recordState, RecordState::Idle);

    const auto generation = generationOf (67);
    processor.addGeneration (generation);
    // The generation names no receiver, so the slot returned is -1, the same value the snapshot
    // reports below as generationSlot.
    EXPECT_EQ (processor.playGeneration (generation, generation.midi, 1.0), -1);

    // Taken before any block has run: the request alone already makes the snapshot count playback
    // as active.
    const auto requested = processor.getPlaybackSnapshot();
    EXPECT_TRUE (requested.armedStartRequested);
    EXPECT_TRUE (requested.isGenerationPlaybackActive());

    // Eight blocks of 512 samples are 4096 samples, under a tenth of the one-second loop at 44100
    // Hz, so progress has left 0 and is far from wrapping.
    driver.run (8);
    const auto playing = processor.getPlaybackSnapshot();
    EXPECT_TRUE (playing.generation.playing);
    EXPECT_EQ (playing.generationSlot, -1);
    EXPECT_GT (playing.generationProgress(), 0.0f);
    EXPECT_LE (playing.generationProgress(), 1.0f);
    EXPECT_EQ (playing.generation.lastBlockSize, 512);

    processor.startRecording();
    driver.run (2);
    const auto recording = processor.getPlaybackSnapshot();
    EXPECT_EQ (recording.recordState, RecordState::Recording);
    EXPECT_GT (recording.recordedSamples, 0);

    // No block runs after these two calls, so the snapshot has to show the stop without help from
    // the audio side.
    processor.stopGeneration();
    processor.stopRecording();
    EXPECT_FALSE (processor.getPlaybackSnapshot().generation.playing);
    EXPECT_EQ (processor.getPlaybackSnapshot().recordState, RecordState::Stopped);
}

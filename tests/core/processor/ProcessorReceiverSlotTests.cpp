/*
 * Lets two processors compete for one receiver slot and checks that the instance that took it
 * first keeps it until it is destroyed. A test arms a generation for the slot, requests its start
 * and runs blocks of both instances in turn, then drains the receiver and asks each instance's
 * registry whether the slot is writable. Each route uses its own pitch, because a drained message
 * does not say which instance sent it.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/MidiFixtures.h"
#include "ReceiverTap.h"
#include "helpers/LogReader.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// isNoteOn leaves out note-ons with velocity 0, which MIDI treats as note-offs, so only sounding
// notes are counted.
int countNoteOns (const std::vector<juce::MidiMessage>& messages, int pitch)
{
    int count = 0;
    for (const auto& message : messages)
        count += message.isNoteOn() && message.getNoteNumber() == pitch ? 1 : 0;
    return count;
}

bool isWritable (OrvantisAudioProcessor& processor, int slot)
{
    for (const auto& receiver : processor.getReceiverRegistry().getReceivers())
        if (receiver.slot == slot)
            return receiver.writable;
    // A slot that is not listed also gives false, so false alone does not prove that another
    // instance holds it.
    return false;
}

/** Two main instances (two tracks of one host) and their blocks, run in turn. */
struct TwoMainInstances
{
    ReceiverTap receiver;
    // Held by pointer so a test can destroy this instance while the second one and the receiver
    // live on.
    std::unique_ptr<OrvantisAudioProcessor> first = std::make_unique<OrvantisAudioProcessor>();
    std::unique_ptr<BlockDriver> firstDriver = std::make_unique<BlockDriver> (*first);
    OrvantisAudioProcessor second;
    BlockDriver secondDriver { second };

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The driver is null once a test has retired the first instance; from then on only the
            // second one runs.
            if (firstDriver != nullptr)
                firstDriver->processBlock();
            secondDriver.processBlock();
        }
    }
};
} // namespace

TEST (ProcessorReceiverSlot, ASlotThatAnotherInstanceWritesIsRefusedAndShownUnavailable)
{
    TwoMainInstances f;
    ASSERT_GE (f.receiver.slot(), 0);

    // The order matters: the first instance arms before the second tries, so the slot already has
    // its writer when the three other routes are attempted.
    f.first->armGenerationForSync (noteAt (60, 0, 11025), 120.0, 1.0, "first", f.receiver.slot());
    f.first->requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    f.second.armGenerationForSync (noteAt (72, 0, 11025), 120.0, 1.0, "second", f.receiver.slot());
    f.second.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    // Parallel play and preview reach the slot without arming, so each has to be refused as well.
    f.second.playGenerationsParallel ({ { noteAt (74, 0, 11025), f.receiver.slot() } }, 120.0, 1.0);
    f.second.previewMidiNote (76, 100, f.receiver.slot());
    // 100 blocks of 512 samples are 51200 samples, more than the one-second loop at 44100 Hz, so a
    // note let through would have had time to arrive.
    f.runBlocks (100);

    const auto messages = f.receiver.drain();
    EXPECT_GT (countNoteOns (messages, 60), 0);
    for (const int pitch : { 72, 74, 76 })
        EXPECT_EQ (countNoteOns (messages, pitch), 0) << pitch << " came through a refused route";

    EXPECT_TRUE (f.second.getArmedGenerationId().isEmpty());
    EXPECT_TRUE (logContains ("[Registry] slot " + juce::String (f.receiver.slot())
                              + " is written by another Orvantis instance: routing refused"));
    EXPECT_TRUE (isWritable (*f.first, f.receiver.slot()));
    EXPECT_FALSE (isWritable (f.second, f.receiver.slot()));
}

TEST (ProcessorReceiverSlot, TheSlotIsFreeAgainOnceItsWriterHasGone)
{
    TwoMainInstances f;
    f.first->armGenerationForSync (noteAt (60, 0, 11025), 120.0, 1.0, "first", f.receiver.slot());
    f.first->requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    f.runBlocks (4);

    // The driver refers to the processor, so it has to go first.
    f.firstDriver.reset();
    f.first.reset();
    // Empties the ring of what the first instance wrote, so the last drain starts with the second
    // instance's messages.
    f.receiver.drain();
    // Checked before the second instance arms: the slot is released by the writer's destruction,
    // not by the next attempt to take it.
    EXPECT_TRUE (isWritable (f.second, f.receiver.slot()));

    f.second.armGenerationForSync (noteAt (72, 0, 11025), 120.0, 1.0, "second", f.receiver.slot());
    f.second.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    f.runBlocks (100);

    EXPECT_GT (countNoteOns (f.receiver.drain(), 72), 0);
}

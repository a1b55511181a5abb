/*
 * Checks the helpers that play the host in processor tests: BlockDriver, which prepares a
 * processor and feeds it blocks, and FakePlayHead, which supplies the transport. A small echo
 * processor turns the transport it sees into notes, so the position in each block can be read back
 * from the MIDI the driver returns.
 */
#include "helpers/BlockDriver.h"

#include <gtest/gtest.h>

namespace
{
/** Sends a note-on at the first sample of every block while the host plays, with the host's bar
    number as the note, and passes its input through. */
class TransportEcho : public juce::AudioProcessor
{
public:
    TransportEcho() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    // This flag and the one cleared in releaseResources let the test see that the driver prepares
    // on construction and releases on destruction.
    void prepareToPlay (double, int) override { prepared = true; }
    void releaseResources() override { prepared = false; }

    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        lastBlockLength = audio.getNumSamples();
        audio.clear();

        // Without a play head, without a position or while stopped, no note is added. The cast
        // cuts off the fraction of ppq / 4, so quarter notes 0 to 3 give note 0 and quarter note 4
        // gives note 1. Events already in midi stay there.
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                if (position->getIsPlaying())
                    midi.addEvent (juce::MidiMessage::noteOn (1, (int) (*position->getPpqPosition() / 4.0), (juce::uint8) 1), 0);
    }

    const juce::String getName() const override { return "echo"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    bool prepared = false;
    int lastBlockLength = 0;
};
} // namespace

TEST (BlockDriver, DrivesAProcessorWithAnAdvancingTransport)
{
    TransportEcho processor;
    {
        orvantis::test::BlockDriver driver (processor, 48000.0, 24000); // a block is one beat at 120 BPM
        EXPECT_TRUE (processor.prepared);

        // These two stopped blocks still move the sample clock by 2 * 24000 = 48000, which is why
        // the first event below has time 48000 although the musical position starts at 0.
        EXPECT_TRUE (driver.run (2).empty()); // stopped: nothing

        driver.playHead().setPlaying (true);
        const auto events = driver.run (9);
        ASSERT_EQ (events.size(), 9u);
        EXPECT_EQ (events[0].time, 48000);
        EXPECT_EQ (events[4].message.getNoteNumber(), 1); // the fifth beat starts bar 1
        EXPECT_EQ (events[8].time, 48000 + 8 * 24000);

        juce::MidiBuffer input;
        input.addEvent (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 9), 100);
        // The output holds the input note at sample 100 and the echo's own note at sample 0. The
        // 128 samples also show that a block may be shorter than the prepared 24000.
        const auto output = driver.processBlock (input, 128);
        EXPECT_EQ (output.getNumEvents(), 2);
        EXPECT_EQ (processor.lastBlockLength, 128);
    }
    EXPECT_FALSE (processor.prepared);
}

TEST (FakePlayHead, WrapsInsideTheHostLoopAndCanHaveNoPosition)
{
    orvantis::test::FakePlayHead head;
    head.setPlaying (true);
    head.setLoop (4.0, 8.0, true);
    head.setPpqPosition (7.5);
    // The position goes from 7.5 to 9.5, which is 1.5 past the loop end at 8, so it wraps to 4 +
    // 1.5 = 5.5.
    head.advance (44100, 44100.0); // two beats at 120 BPM

    EXPECT_DOUBLE_EQ (head.getPpqPosition(), 5.5);
    ASSERT_TRUE (head.getPosition().hasValue());
    EXPECT_TRUE (head.getPosition()->getIsLooping());

    head.setHasPosition (false);
    EXPECT_FALSE (head.getPosition().hasValue());
}

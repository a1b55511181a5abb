/*
 * Runs a processor's audio blocks on one thread while the test's own thread calls its playback,
 * live-clip and state-saving methods in a fixed rotation. The audio thread tallies, per channel
 * and key, the notes started and not yet ended in what each block returns. The test thread reads
 * that tally only after it has requested the stops, let more blocks pass and joined the audio
 * thread, so the tally needs no lock.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/MidiFixtures.h"
#include "ReceiverTap.h"

#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvantis::test;

namespace
{
// Eight three-note steps, 11025 samples apart, with each note lasting 9000, so a key is released
// before a later step can strike it again. With lowest 40 the first step is 40, 44, 48 and the
// last 47, 51, 55. The last release falls at 7 * 11025 + 9000 = 86175, inside two seconds at 44100
// Hz.
juce::MidiBuffer chords (int lowest)
{
    juce::MidiBuffer midi;
    for (int step = 0; step < 8; ++step)
        for (int voice = 0; voice < 3; ++voice)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, lowest + voice * 4 + step, (juce::uint8) 90), step * 11025);
            midi.addEvent (juce::MidiMessage::noteOff (1, lowest + voice * 4 + step), step * 11025 + 9000);
        }
    return midi;
}
} // namespace

// The host's audio thread runs blocks while the message thread starts, stops, rebuilds and
// saves as fast as it can: nothing crashes, no block waits for long, and once everything is
// stopped no note is left sounding on the host output.
TEST (ProcessorThreads, MessageThreadRequestsWhileBlocksRunLeaveNoNoteHanging)
{
    // Declared before the processor, so it is destroyed after it.
    ReceiverTap receiver;
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    driver.playHead().setPlaying (true);
    processor.setAutoRecordOnPlay (false);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::array<std::array<int, 128>, 16> sounding {};

    std::thread audio ([&]
    {
        while (running.load())
        {
            for (const auto metadata : driver.processBlock())
            {
                const auto message = metadata.getMessage();
                // A release with no note counted stays at 0; going to -1 would let a later hanging
                // note cancel out to 0 and pass unseen.
                auto& channel = sounding[(size_t) message.getChannel() - 1];
                if (message.isNoteOn())
                    ++channel[(size_t) message.getNoteNumber()];
                else if (message.isNoteOff())
                    channel[(size_t) message.getNoteNumber()] = juce::jmax (0, channel[(size_t) message.getNoteNumber()] - 1);
                else if (message.isAllNotesOff())
                    channel.fill (0);
            }
            ++blocks;
        }
    });

    juce::Random random (7);
    const auto deadline = juce::Time::getMillisecondCounter() + 1500;
    int round = 0;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        switch (round++ % 12)
        {
            case 0:  processor.playGenerationsParallel ({ { chords (40), -1 }, { chords (50), receiver.slot() } }, 120.0, 2.0); break;
            case 1:  processor.armGenerationForSync (chords (60), 120.0, 2.0, "armed", -1); processor.requestArmedStart(); break;
            case 2:  processor.previewMidiNote (random.nextInt (128), 90, -1); break;
            case 3:  processor.stopAllParallelPlayback(); break;
            case 4:  processor.setLiveModeEnabled (true); break;
            case 5:
            {
                OrvantisAudioProcessor::LiveClipState clip;
                clip.generationId = "clip" + juce::String (random.nextInt (3));
                clip.midi = chords (70);
                clip.loopLengthSeconds = 1.0 + random.nextInt (3);
                clip.slot = random.nextBool() ? -1 : receiver.slot();
                processor.setLiveClip (clip);
                break;
            }
            case 6:  processor.removeLiveClip ("clip" + juce::String (random.nextInt (3))); break;
            case 7:  processor.setLiveModeEnabled (false); break;
            case 8:  { juce::MemoryBlock state; processor.getStateInformation (state); break; }
            case 9:  processor.requestAlignedPlayback (chords (80), 2.0); break;
            case 10: processor.stopMasterPhrase(); break;
            default: processor.stopPlayback(); break;
        }

        // The results are dropped: what counts is reading them while blocks run.
        juce::ignoreUnused (processor.getCurrentPlaybackTimeSeconds(), processor.getParallelPlaybackProgress(),
                            processor.getLiveProgressForGenId ("clip1"));
        receiver.drain();
        juce::Thread::sleep (1);
    }

    processor.setLiveModeEnabled (false);
    processor.stopPlayback();
    processor.stopMasterPhrase();
    processor.clearPendingGeneration();
    // The audio thread must still be running here, so that note-offs owed after the stops can come
    // out. A block already under way counts as the first of the ten, so at least nine start after
    // the last request.
    const auto settled = blocks.load();
    while (blocks.load() < settled + 10)
        juce::Thread::sleep (1);

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    for (size_t channel = 0; channel < sounding.size(); ++channel)
        for (size_t note = 0; note < 128; ++note)
            EXPECT_EQ (sounding[channel][note], 0) << "channel " << channel + 1 << " note " << note;
}

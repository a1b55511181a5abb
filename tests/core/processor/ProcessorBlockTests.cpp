/*
 * Runs a whole processor block by block under a fake host and checks what each block sends to the
 * host, to a receiver's slot and into the recorded take. A test sets up the transport and its
 * requests first, then processes blocks, because requests and transport changes take effect inside
 * a block. Results are read from the returned MIDI, the receiver's drained messages, the log or
 * the processor's state. Positions in a returned buffer count from the start of that block, while
 * those in a take count from the start of the recording.
 */
#include "ReceiverTap.h"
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
juce::MidiBuffer noteOnAt (int note, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
    return midi;
}

juce::MidiBuffer noteOffAt (int note, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, note), position);
    return midi;
}

// Packs each note event into a pair of position and signed pitch: 60 is a note-on and -60 its
// note-off. Other messages are skipped. Pitch 0 has no sign, so its on and off would look the
// same; the tests use higher pitches.
std::vector<std::pair<int, int>> noteEventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, int>> events;
    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOnOrOff())
            events.emplace_back (metadata.samplePosition, message.isNoteOn() ? message.getNoteNumber() : -message.getNoteNumber());
    }
    return events;
}
} // namespace

// No stopped block comes first, so the very first block must already count as a change from
// stopped to playing. The log is flushed before it is searched, so that lines still waiting to be
// written are found.
TEST (ProcessorBlock, FirstBlockWhileTheHostPlaysStartsARecording)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    driver.playHead().setPlaying (true);
    driver.processBlock();
    flushLog();

    EXPECT_EQ (processor.getRecordState(), RecordState::Recording);
    EXPECT_TRUE (logContains ("Transport: playing, recording=no"));
    EXPECT_TRUE (logContains ("Auto-record feature ENABLED - monitoring DAW transport"));
    EXPECT_TRUE (logContains ("Auto-record triggered: DAW started playing (tempo=120.0 BPM, PPQ=0.00)"));
    EXPECT_TRUE (logContains ("Auto-record started successfully (MIDI-only instrument variant)"));
}

TEST (ProcessorBlock, RecordsTheHostsMidiWhileTheTransportPlaysAndStopsWithIt)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    driver.playHead().setPlaying (true);

    const auto out = driver.processBlock (noteOnAt (60, 17));
    EXPECT_EQ (noteEventsOf (out), (std::vector<std::pair<int, int>> { { 17, 60 } })) << "the host's input stays in the output";

    driver.run (4);
    driver.processBlock (noteOffAt (60, 3));
    driver.playHead().setPlaying (false);
    driver.processBlock();
    flushLog();

    EXPECT_EQ (processor.getRecordState(), RecordState::Stopped);
    // The note-off arrives in the sixth block, after one block with the note-on and four empty
    // ones, so its place in the take is 5 * 512 + 3 = 2563.
    EXPECT_EQ (noteEventsOf (processor.copyMasterTake()), (std::vector<std::pair<int, int>> { { 17, 60 }, { 5 * 512 + 3, -60 } }));
    // Six blocks ran while the transport played; the block that sees the stop adds no time to the
    // take.
    EXPECT_EQ (processor.getRecordedSamples(), 6 * 512);
    EXPECT_TRUE (logContains ("DAW stopped - auto-stopping recording"));
    EXPECT_TRUE (logContains ("Transport: stopped, recording=yes"));
}

// Starts from an installed take at another tempo, so that a pass which wrongly replaced it would
// show in the notes, the tempo and the length. The two cases differ in a single note sent in the
// second block.
TEST (ProcessorBlock, AutoRecordThatHearsNoNotesKeepsThePreviousTake)
{
    struct Case
    {
        const char* label;
        bool sendNote;
    };
    for (const auto& c : { Case { "silent pass", false }, Case { "pass with a note", true } })
    {
        OrvantisAudioProcessor processor;
        juce::MidiBuffer previous;
        previous.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 90), 0);
        previous.addEvent (juce::MidiMessage::noteOff (1, 48), 30000);
        processor.installMasterTake (previous, 97.0);

        BlockDriver driver (processor);
        driver.playHead().setPlaying (true);
        driver.processBlock();
        driver.processBlock (c.sendNote ? noteOnAt (72, 5) : juce::MidiBuffer());
        driver.run (8);
        driver.playHead().setPlaying (false);
        driver.processBlock();

        const auto take = processor.copyMasterTake();
        EXPECT_EQ (processor.getRecordState(), RecordState::Stopped) << c.label;

        if (c.sendNote)
        {
            // The note comes 5 samples into the second block, at 517. No note-off is ever sent, so
            // the take closes the note itself at its end: 1 + 1 + 8 = 10 blocks, or sample 5120.
            EXPECT_EQ (noteEventsOf (take), (std::vector<std::pair<int, int>> { { 512 + 5, 72 }, { 10 * 512, -72 } })) << c.label;
            EXPECT_EQ (processor.getRecordingTempo(), 120.0) << c.label;
        }
        else
        {
            EXPECT_EQ (noteEventsOf (take), noteEventsOf (previous)) << c.label;
            EXPECT_EQ (processor.getRecordingTempo(), 97.0) << c.label;
            // The restored length equals the position of the last event in the installed take.
            EXPECT_EQ (processor.getRecordedSamples(), 30000) << c.label;
        }
    }
}

TEST (ProcessorBlock, RecordingStateReachesTheUserInterfaceOnTheMessageThread)
{
    OrvantisAudioProcessor processor;
    std::vector<RecordState> seen;
    processor.onRecordStateChanged = [&] (RecordState state) { seen.push_back (state); };

    BlockDriver driver (processor);
    driver.playHead().setPlaying (true);
    driver.processBlock();

    // The callback is delivered through the message loop, so the test has to run that loop before
    // it can expect anything in the list. Looking at the last entry leaves room for more than one
    // call.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! seen.empty(); }));
    EXPECT_EQ (seen.back(), RecordState::Recording);

    driver.processBlock (noteOnAt (60, 0));
    driver.playHead().setPlaying (false);
    driver.processBlock();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return seen.back() == RecordState::Stopped; }));
    EXPECT_EQ ((int) processor.getLastRecordState(), (int) RecordState::Stopped);
}

TEST (ProcessorBlock, HostAllNotesOffIsAnsweredOnceWith48Events)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);

    // Two requests made before the same block are merged into one answer.
    processor.requestHostAllNotesOff();
    processor.requestHostAllNotesOff();
    const auto out = driver.processBlock();

    // For each of the 16 channels in turn: all sound off (120), all notes off (123) and sustain
    // pedal up (64), which gives 16 * 3 = 48 events. The comparison also fixes this order.
    std::vector<std::pair<int, int>> expected;
    for (int channel = 1; channel <= 16; ++channel)
        for (int controller : { 120, 123, 64 })
            expected.emplace_back (channel, controller);

    std::vector<std::pair<int, int>> seen;
    for (const auto metadata : out)
    {
        const auto message = metadata.getMessage();
        ASSERT_TRUE (message.isController());
        EXPECT_EQ (metadata.samplePosition, 0);
        EXPECT_EQ (message.getControllerValue(), 0);
        seen.emplace_back (message.getChannel(), message.getControllerNumber());
    }

    EXPECT_EQ (seen, expected);
    // The first block used up the request, so the next one sends nothing.
    EXPECT_TRUE (driver.processBlock().isEmpty());
}

// The generation is there to give the blocks MIDI work to do; none of it may turn into sound in
// the audio buffer.
TEST (ProcessorBlock, AudioOutputStaysSilent)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.armGenerationForSync (fourQuarterNotes(), 120.0, 2.0, "silent-generation", -1);
    processor.requestArmedStart (OrvantisAudioProcessor::ArmedStart::inNextBlock);
    driver.playHead().setPlaying (true);
    driver.run (20);

    EXPECT_EQ (driver.getLoudestOutputSample(), 0.0f);
}

TEST (ProcessorBlock, BlockWithoutAPositionAfterPlayingCountsAsAStop)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    driver.playHead().setPlaying (true);
    driver.run (3);
    ASSERT_EQ (processor.getRecordState(), RecordState::Recording);

    // The play head is still set to playing here. Only its position is gone, and that alone must
    // end the recording and clear the playing state.
    driver.playHead().setHasPosition (false);
    driver.processBlock();
    flushLog();

    EXPECT_EQ (processor.getRecordState(), RecordState::Stopped);
    EXPECT_TRUE (logContains ("DAW stopped - auto-stopping recording"));
    EXPECT_FALSE (processor.isHostPlaying());
}

TEST (ProcessorBlock, TakeHoldsWhatTheBlockPlaysToTheHostButNotTheMasterPhraseOrPreviews)
{
    OrvantisAudioProcessor processor;
    // Recording is started by hand below, so automatic recording is switched off to keep the
    // transport from interfering.
    processor.setAutoRecordOnPlay (false);
    BlockDriver driver (processor);
    processor.startRecording();

    juce::MidiBuffer generation;
    generation.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    generation.addEvent (juce::MidiMessage::noteOff (1, 60), 2000);
    processor.armGenerationForSync (generation, 120.0, 2.0, "generation-one", -1);
    processor.requestArmedStart();

    juce::MidiBuffer master;
    master.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    // The master phrase and the preview use pitches of their own, 72 and 84, so each source can be
    // told apart from the generation's 60 in both lists.
    processor.requestAlignedPlayback (master, 2.0, 0.0);
    processor.previewMidiNote (84, 90, -1);

    std::vector<int> heard;
    for (int i = 0; i < 8; ++i)
        for (const auto& [position, note] : noteEventsOf (driver.processBlock()))
            if (note > 0)
                heard.push_back (note);

    processor.stopRecording();

    std::vector<int> taken;
    for (const auto& [position, note] : noteEventsOf (processor.copyMasterTake()))
        if (note > 0)
            taken.push_back (note);

    // Shows that the master phrase and the preview really played; without this, their absence from
    // the take would prove nothing.
    EXPECT_NE (std::find (heard.begin(), heard.end(), 72), heard.end());
    EXPECT_NE (std::find (heard.begin(), heard.end(), 84), heard.end());
    EXPECT_EQ (taken, std::vector<int> { 60 });
}

// A host may send a block of zero samples. The preview must survive it: it stays waiting and
// starts at sample 0 of the next block that has a length.
TEST (ProcessorBlock, EmptyBlockCountsItselfButNoTime)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.previewMidiNote (60, 90, -1);

    const auto out = driver.processBlock ({}, 0);

    EXPECT_EQ (processor.getBlockCount(), 1u);
    EXPECT_EQ (processor.getRunningSampleCount(), 0);
    EXPECT_TRUE (out.isEmpty());
    EXPECT_EQ (noteEventsOf (driver.processBlock()), (std::vector<std::pair<int, int>> { { 0, 60 } }));
}

TEST (ProcessorBlock, PreviewNoteSoundsForPointTwoSecondsOnTheHostOutput)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.previewMidiNote (64, 90, -1);

    std::vector<std::pair<int, std::pair<int, int>>> seen;
    for (int block = 1; block <= 20; ++block)
        for (const auto& event : noteEventsOf (driver.processBlock()))
            seen.push_back ({ block, event });

    using Seen = std::vector<std::pair<int, std::pair<int, int>>>;
    // 0.2 seconds are 8820 samples at 44.1 kHz, which is 17 blocks of 512 plus 116, so the
    // note-off comes in block 18.
    EXPECT_EQ (seen, (Seen { { 1, { 0, 64 } }, { 18, { 116, -64 } } }));
}

TEST (ProcessorBlock, PreviewForAReceiverGoesIntoItsSlot)
{
    ReceiverTap receiver;
    // A slot of -1 means the host output, so without a real slot the test would follow the wrong
    // route.
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.previewMidiNote (64, 90, receiver.slot());

    bool hostHeardIt = false;
    for (int block = 0; block < 20; ++block)
        hostHeardIt = hostHeardIt || ! driver.processBlock().isEmpty();

    const auto messages = receiver.drain();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_TRUE (messages[1].isNoteOff());
    // The time stamp is the offset inside the block that ends the note, not the time since the
    // note began.
    EXPECT_EQ (messages[1].getTimeStamp(), 116.0);
    EXPECT_FALSE (hostHeardIt);
}

TEST (ProcessorBlock, GenerationOnAReceiverKeepsItsAllNotesOffOutOfTheSlot)
{
    ReceiverTap receiver;
    ASSERT_GE (receiver.slot(), 0);

    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.armGenerationForSync (fourQuarterNotes(), 120.0, 2.0, "routed", receiver.slot());
    processor.requestArmedStart();
    driver.run (10);

    // Draining empties the slot, so the second drain after the stop sees only what was sent later.
    auto messages = receiver.drain();
    ASSERT_FALSE (messages.empty());
    EXPECT_TRUE (messages.front().isNoteOn());

    processor.stopPlayback();
    const auto afterStop = driver.run (2);

    messages = receiver.drain();
    for (const auto& message : messages)
        EXPECT_FALSE (message.isController() && message.getControllerNumber() == 123);

    // The receiver is told to silence its notes through a separate request, not through a
    // controller message in its slot. The host output still gets the message itself, one for each
    // of the 16 channels.
    EXPECT_TRUE (receiver.takeAllNotesOffRequest());

    int allNotesOffToHost = 0;
    for (const auto& event : afterStop)
        allNotesOffToHost += event.message.isAllNotesOff() ? 1 : 0;
    EXPECT_EQ (allNotesOffToHost, 16);
}

TEST (ProcessorBlock, TakeLeavesOutAllNotesOffAndOtherChannelModeMessages)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    processor.playGenerationsParallel ({ { fourQuarterNotes(), -1 } }, 120.0, 2.0);
    driver.run (3);

    // The host starts: the recording stops the stream, whose closing burst must not become part of the phrase.
    driver.playHead().setPlaying (true);
    // Mixes what a take keeps with what it leaves out: a note and a pedal press belong to it,
    // while all notes off (controller 123) and all sound off (120) do not, even when they come
    // from the host's input.
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    input.addEvent (juce::MidiMessage::allNotesOff (1), 20);
    input.addEvent (juce::MidiMessage::allSoundOff (2), 30);
    input.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 40);
    driver.processBlock (input);
    driver.run (2);
    driver.playHead().setPlaying (false);
    driver.processBlock();

    std::vector<int> controllers;
    for (const auto metadata : processor.copyMasterTake())
        if (metadata.getMessage().isController())
            controllers.push_back (metadata.getMessage().getControllerNumber());

    // Controller numbers from 120 up are channel mode messages. The check for 64 after this shows
    // that ordinary controllers were not dropped along with them.
    for (int controller : controllers)
        EXPECT_LT (controller, 120);
    EXPECT_NE (std::find (controllers.begin(), controllers.end(), 64), controllers.end()) << "the pedal is part of the phrase";
}

namespace
{
/** A host's play head that notes, when the block asks it for the position, whether the block
    runs with denormals flushed. */
class FloatModeProbe : public juce::AudioPlayHead
{
public:
    // The processor calls this from inside its block, which makes it a place to read the mode in
    // force at that moment. The position it returns has no fields set, so the transport counts as
    // not playing.
    juce::Optional<PositionInfo> getPosition() const override
    {
        flushingInsideBlock = juce::FloatVectorOperations::areDenormalsDisabled();
        return PositionInfo();
    }

    // Mutable because getPosition() is const and still has to store what it saw.
    mutable bool flushingInsideBlock = false;
};
} // namespace

// The block flushes denormals while it runs and gives the host's thread back its own
// floating-point mode, whether the host had flushing on or off.
TEST (ProcessorBlock, RunsWithDenormalsFlushedAndRestoresTheHostsFloatMode)
{
    OrvantisAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    FloatModeProbe probe;
    processor.setPlayHead (&probe);

    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    // The mode belongs to the thread running the tests, so it is kept here and put back at the
    // end; otherwise later tests would inherit the last case's setting.
    const bool hostMode = juce::FloatVectorOperations::areDenormalsDisabled();

    for (const bool hostFlushes : { false, true })
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (hostFlushes);
        // Stops the test if the mode could not be set, since the comparison after the block would
        // then say nothing.
        ASSERT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), hostFlushes);
        // Cleared before each block so that a true left from the first case cannot pass for the
        // second.
        probe.flushingInsideBlock = false;

        processor.processBlock (audio, midi);

        EXPECT_TRUE (probe.flushingInsideBlock) << "host flushing: " << hostFlushes;
        EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), hostFlushes) << "host flushing: " << hostFlushes;
    }

    juce::FloatVectorOperations::disableDenormalisedNumberSupport (hostMode);
    // The probe is declared after the processor and destroyed before it, so the processor must let
    // go of the pointer first.
    processor.setPlayHead (nullptr);
    processor.releaseResources();
}

/*
 * Drives a recording engine and its state notifier through their public calls and checks the
 * resulting take, counters, log text and callbacks. Recording tests start the engine, append MIDI
 * blocks whose positions are relative to the block, then read the take back as plain events for
 * exact comparison. Two tests append on the test's own thread while a second thread reads the take
 * or makes room for it, and join that thread before stopping. Notifier tests post states and then
 * run the message loop, since delivery happens there and not inside the posting call.
 */
#include "core/engines/RecordStateNotifier.h"
#include "core/engines/RecordingEngine.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// addEvent keeps the buffer sorted by position, so the pairs may be given in any order; events
// sharing a position stay in the order they were added.
juce::MidiBuffer block (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer buffer;
    for (const auto& [message, position] : events)
        buffer.addEvent (message, position);
    return buffer;
}

// Holds the raw bytes of one message, so the channel is part of status: 0x82 is a note-off on
// channel 3. For a controller message, note and velocity carry the controller number and its
// value.
struct Event
{
    int position;
    int status;
    int note;
    int velocity;

    bool operator== (const Event& other) const
    {
        return position == other.position && status == other.status && note == other.note && velocity == other.velocity;
    }
};

std::ostream& operator<< (std::ostream& os, const Event& e)
{
    // The stream keeps std::hex until told otherwise, so without std::dec the note and velocity in
    // a failure message would print in hex too.
    return os << "{" << e.position << ", 0x" << std::hex << e.status << std::dec << ", " << e.note << ", " << e.velocity << "}";
}

std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    // Data bytes a short message lacks become -1, which no MIDI data byte can equal, and are never
    // read past the message's end.
    for (const auto metadata : buffer)
        events.push_back ({ metadata.samplePosition, metadata.data[0], metadata.numBytes > 1 ? metadata.data[1] : -1,
                            metadata.numBytes > 2 ? metadata.data[2] : -1 });
    return events;
}
} // namespace

TEST (RecordingEngine, StartWithMissingValuesTakesTheDefaultsAndLogsThem)
{
    RecordingEngine engine;
    engine.startRecording (0.0, 0.0, 0.0);

    EXPECT_EQ (engine.state.load(), RecordState::Recording);
    EXPECT_DOUBLE_EQ (engine.tempo.load(), 120.0);
    EXPECT_DOUBLE_EQ (engine.sampleRate.load(), 44100.0);
    EXPECT_TRUE (orvantis::test::logContains ("Recording: tempo=120.0 startPPQ=0.00"));

    // This second start comes while the engine is still recording. NaN and a negative rate count
    // as missing just as zero does, while the valid start position is kept in full and rounded to
    // 3.46 in the log alone.
    engine.startRecording (std::nan (""), 3.456, -1.0);
    EXPECT_DOUBLE_EQ (engine.tempo.load(), 120.0);
    EXPECT_DOUBLE_EQ (engine.startPPQ.load(), 3.456);
    EXPECT_TRUE (orvantis::test::logContains ("Recording: tempo=120.0 startPPQ=3.46"));
}

TEST (RecordingEngine, AppendedBlocksLandAfterTheSamplesRecordedSoFar)
{
    RecordingEngine engine;
    engine.startRecording (100.0, 8.0, 48000.0);

    engine.appendBlock (block ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 10 } }), 512);
    // The first block was 512 samples long, so the note-off at 3 lands at 515. The note-on at -4
    // lies before its block and is left out of the take, but the block's full 256 samples still
    // count towards 768.
    engine.appendBlock (block ({ { juce::MidiMessage::noteOff (1, 60), 3 }, { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80), -4 } }), 256);

    EXPECT_EQ (engine.recordedSamples.load(), 768);
    EXPECT_EQ (eventsOf (engine.getTake()), (std::vector<Event> { { 10, 0x90, 60, 90 }, { 515, 0x80, 60, 0 } }));
    EXPECT_DOUBLE_EQ (engine.getLengthSeconds(), 768.0 / 48000.0);
}

TEST (RecordingEngine, StopClosesTheNotesLeftSoundingAtTheEndOfTheTake)
{
    RecordingEngine engine;
    engine.startRecording (120.0, 0.0, 44100.0);
    engine.appendBlock (block ({
                            { juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 0 },
                            { juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 1 },
                            { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 2 },
                            { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3 },  // struck twice: one note-off
                            { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 4 },
                            { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 5 },    // velocity 0 closes it
                            { juce::MidiMessage::controllerEvent (1, 64, 127), 6 },
                        }),
                        1000);
    // Seven events went in, so indexes 7 to 9 are the note-offs added here. They sit at 1000, the
    // end of the appended block, ordered by channel and then by note, not by when the notes were
    // struck. Note 62 gets none because its velocity 0 note-on already closed it.
    engine.stopRecording();

    EXPECT_EQ (engine.state.load(), RecordState::Stopped);

    const auto events = eventsOf (engine.getTake());
    ASSERT_EQ (events.size(), 10u);
    EXPECT_EQ (events[7], (Event { 1000, 0x80, 60, 0 }));
    EXPECT_EQ (events[8], (Event { 1000, 0x80, 67, 0 }));
    EXPECT_EQ (events[9], (Event { 1000, 0x82, 64, 0 }));
}

TEST (RecordingEngine, StopOutsideARecordingChangesNothingAndCallsNothing)
{
    RecordingEngine engine;
    int calls = 0;
    engine.onStateChanged = [&calls] (RecordState) { ++calls; };

    engine.stopRecording();
    EXPECT_EQ (engine.state.load(), RecordState::Idle);

    engine.startRecording (120.0, 0.0, 44100.0);
    engine.appendBlock (block ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0 } }), 100);
    engine.stopRecording();
    const auto take = engine.getTake();

    engine.stopRecording();
    // One call for the start and one for the first effective stop; the stops made while idle and
    // when already stopped add none.
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (eventsOf (engine.getTake()), eventsOf (take));
}

TEST (RecordingEngine, StartingAgainEmptiesTheTakeAndTellsRecordingAgain)
{
    RecordingEngine engine;
    std::vector<RecordState> told;
    engine.onStateChanged = [&told] (RecordState s) { told.push_back (s); };

    engine.startRecording (120.0, 0.0, 44100.0);
    engine.appendBlock (block ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0 } }), 100);
    engine.startRecording (120.0, 0.0, 44100.0);

    EXPECT_TRUE (engine.getTake().isEmpty());
    EXPECT_EQ (engine.recordedSamples.load(), 0);
    // Restarting in the middle of a recording passes through no Stopped state, so a listener must
    // take a second Recording as a new, empty take.
    EXPECT_EQ (told, (std::vector<RecordState> { RecordState::Recording, RecordState::Recording }));
}

TEST (RecordingEngine, BlocksAppendedWhileTheTakeIsBusyAreKept)
{
    RecordingEngine engine;
    engine.startRecording (120.0, 0.0, 44100.0);

    // Another thread reads the take without pause while the audio thread appends.
    std::atomic<bool> done { false };
    std::thread reader ([&]
    {
        while (! done.load())
            juce::ignoreUnused (engine.getTake());
    });

    constexpr int numBlocks = 2000;
    for (int i = 0; i < numBlocks; ++i)
        engine.appendBlock (block ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 7 } }), 64);

    done = true;
    // The reader has to end before stopRecording, so that the contention covers the appends alone
    // and the checks below see a settled take.
    reader.join();
    engine.stopRecording();

    const auto events = eventsOf (engine.getTake());
    ASSERT_EQ (events.size(), (size_t) numBlocks + 1); // and the closing note-off
    // Block i starts at i * 64, so the last note-on sits at 1999 * 64 + 7 = 127943. A lost,
    // repeated or reordered block would shift the positions that follow it.
    for (int i = 0; i < numBlocks; ++i)
        EXPECT_EQ (events[(size_t) i].position, i * 64 + 7);
    EXPECT_EQ (engine.recordedSamples.load(), numBlocks * 64);
}

// A recording far longer than the take's first storage, while the message thread makes room
// on its turns: the blocks that found too little room wait beside the take, and every event
// arrives once, in order, at its place.
TEST (RecordingEngine, ALongRecordingKeepsEveryEventWhileTheMessageThreadMakesRoom)
{
    RecordingEngine engine;
    engine.startRecording (120.0, 0.0, 44100.0);

    std::atomic<bool> done { false };
    std::thread messageThread ([&]
    {
        while (! done.load())
        {
            // Runs about once a millisecond while blocks keep arriving, so some appends may come
            // before the room they need has been made.
            engine.keepRoomForRecording();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    constexpr int numBlocks = 3000, eventsPerBlock = 20, blockSize = 64;
    juce::MidiBuffer dense;
    // Positions run from 0 to 57, inside the 64-sample block. Controllers leave no note sounding,
    // so stopping adds nothing and the event count can be checked exactly.
    for (int i = 0; i < eventsPerBlock; ++i)
        dense.addEvent (juce::MidiMessage::controllerEvent (1, 1, i), i * 3);

    for (int b = 0; b < numBlocks; ++b)
    {
        engine.appendBlock (dense, blockSize);
        // Gives the other thread a chance to run even where the two share a core.
        if (b % 50 == 0)
            std::this_thread::yield();
    }

    done = true;
    messageThread.join();
    engine.stopRecording();

    const auto events = eventsOf (engine.getTake());
    // 3000 blocks of 20 events make 60000, each taking 9 bytes in a juce::MidiBuffer: 4 for the
    // position, 2 for the size and 3 of message.
    ASSERT_EQ (events.size(), (size_t) (numBlocks * eventsPerBlock)); // 540 kB, eight times the first room
    // Checking one block in 97 keeps the loop short; together with the exact count it still shows
    // a shift. Block 97 begins at event 1940 and sample 6208.
    for (int b = 0; b < numBlocks; b += 97)
        for (int i = 0; i < eventsPerBlock; ++i)
            EXPECT_EQ (events[(size_t) (b * eventsPerBlock + i)].position, b * blockSize + i * 3);
    EXPECT_EQ (engine.recordedSamples.load(), numBlocks * blockSize);
}

TEST (RecordingEngine, SettingATakeStopsWithoutACallback)
{
    RecordingEngine engine;
    int calls = 0;
    engine.onStateChanged = [&calls] (RecordState) { ++calls; };

    engine.setTake (block ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0 },
                             { juce::MidiMessage::noteOff (1, 60), 22050 } }),
                    96.0);

    EXPECT_EQ (engine.state.load(), RecordState::Stopped);
    // No length is passed in, so it comes from the position of the last event, here the note-off
    // at 22050.
    EXPECT_EQ (engine.recordedSamples.load(), 22050);
    EXPECT_DOUBLE_EQ (engine.tempo.load(), 96.0);
    EXPECT_EQ (calls, 0);

    // A set take is not appended to.
    engine.appendBlock (block ({ { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90), 0 } }), 512);
    EXPECT_EQ (engine.getTake().getNumEvents(), 2);
}

//==============================================================================
TEST (RecordStateNotifier, SeveralChangesBeforeDeliveryGiveOneCallWithTheLatestState)
{
    RecordStateNotifier notifier;
    std::vector<RecordState> told;
    notifier.onRecordStateChanged = [&told] (RecordState s) { told.push_back (s); };

    // Joining before the message loop runs ensures both states are posted before either can be
    // delivered.
    std::thread audio ([&notifier]
    {
        notifier.notify (RecordState::Recording);
        notifier.notify (RecordState::Stopped);
    });
    audio.join();

    orvantis::test::runMessageLoopUntil ([&told] { return ! told.empty(); });
    // The wait above ends at the first call, so the remaining messages are run too; a second, late
    // call would show up in told.
    EXPECT_TRUE (orvantis::test::runPendingMessages());

    EXPECT_EQ (told, (std::vector<RecordState> { RecordState::Stopped }));
    EXPECT_EQ (notifier.getLastState(), RecordState::Stopped);
}

TEST (RecordStateNotifier, NoCallArrivesAfterTheNotifierIsGone)
{
    // Declared outside the inner scope so that a call arriving after the notifier's destruction
    // would still have a valid counter to raise.
    int calls = 0;
    {
        RecordStateNotifier notifier;
        notifier.onRecordStateChanged = [&calls] (RecordState) { ++calls; };
        notifier.notify (RecordState::Recording);
    }

    EXPECT_TRUE (orvantis::test::runPendingMessages());
    EXPECT_EQ (calls, 0);
}

TEST (RecordStateNotifier, WithoutAHandlerTheUpdateIsDropped)
{
    RecordStateNotifier notifier;
    notifier.notify (RecordState::Recording);
    // Delivers directly, without the message loop. With no handler set this must not try to call
    // one, and the last state stays readable.
    notifier.deliverPendingUpdate();
    EXPECT_EQ (notifier.getLastState(), RecordState::Recording);
}

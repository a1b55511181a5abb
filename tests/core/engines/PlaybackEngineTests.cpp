/*
 * Plays clips through PlaybackEngine block by block and checks which MIDI events come out and at
 * which sample. A test sets the sample rate, starts a run with play or playWithLoopRegion, renders
 * blocks, then may stop, jump or start another run and render again. Starts, stops and jumps leave
 * note-offs pending in the engine, and the next fillNextBlock sends them, so many tests look at
 * the block straight after a change. Without setSampleRate the engine runs at 44100, which the
 * expected numbers rely on.
 */
#include "core/engines/PlaybackEngine.h"
#include "helpers/BlockDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using orvantis::test::BlockDriver;
using orvantis::test::filterEvents;
using orvantis::test::TimedMidiEvent;

// Event times count from the first block of this call, while the engine carries on from where it
// was. A test that renders twice must add the samples already played to compare the two.
std::vector<TimedMidiEvent> render (PlaybackEngine& engine, int numBlocks, int blockSize, double hostTempo = 120.0)
{
    return BlockDriver::renderBlocks ([&] (juce::MidiBuffer& out, int n) { engine.fillNextBlock (out, n, hostTempo); }, numBlocks,
                                      blockSize);
}

juce::MidiBuffer noteBuffer (std::initializer_list<std::tuple<int, int, int>> notes, int channel = 1)
{
    // (pitch, on, off) in samples
    juce::MidiBuffer buffer;
    for (const auto& [pitch, on, off] : notes)
    {
        buffer.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) 100), on);
        buffer.addEvent (juce::MidiMessage::noteOff (channel, pitch), off);
    }
    return buffer;
}

// A note-on with velocity 0 means note-off in MIDI. This helper refuses it and isNoteOff accepts
// it, so a note message matches exactly one of the two.
bool isNoteOn (const juce::MidiMessage& m)
{
    return m.isNoteOn (false);
}
bool isNoteOff (const juce::MidiMessage& m)
{
    return m.isNoteOff (true);
}
bool isAllNotesOff (const juce::MidiMessage& m)
{
    return m.isControllerOfType (123);
}
bool isSustainOff (const juce::MidiMessage& m)
{
    return m.isControllerOfType (64) && m.getControllerValue() == 0;
}

std::vector<juce::int64> timesOf (const std::vector<TimedMidiEvent>& events)
{
    std::vector<juce::int64> times;
    for (const auto& e : events)
        times.push_back (e.time);
    return times;
}
} // namespace

TEST (PlaybackEngine, OneShotEndsWithAllNotesOffHalfASecondAfterItsLastEvent)
{
    PlaybackEngine engine;
    engine.setSampleRate (48000.0);
    // The note ends at 96000 and half a second at 48000 Hz is 24000 samples, which puts the
    // all-notes-off at 120000.
    engine.play (noteBuffer ({ { 60, 0, 96000 } }), 120.0, 120.0);

    EXPECT_EQ (engine.totalLengthSamples.load(), 96000);

    // 131 blocks run to 131000, well past 120000, so a second round of all-notes-off would show up
    // as more than 16 events.
    const auto events = render (engine, 130000 / 1000 + 1, 1000);
    const auto allOff = filterEvents (events, isAllNotesOff);

    ASSERT_EQ (allOff.size(), 16u);
    for (int channel = 0; channel < 16; ++channel)
    {
        EXPECT_EQ (allOff[(size_t) channel].time, 120000);
        EXPECT_EQ (allOff[(size_t) channel].message.getChannel(), channel + 1);
    }

    // Reaching the end does not clear the playing flag; the engine still counts as playing with
    // its progress at 1.
    EXPECT_TRUE (engine.isPlaying.load());
    EXPECT_FLOAT_EQ (engine.getCurrentProgress (0), 1.0f);
}

TEST (PlaybackEngine, ProgressOfOneShotReadsOneFromItsLastEventOn)
{
    PlaybackEngine engine;
    engine.setSampleRate (48000.0);
    engine.play (noteBuffer ({ { 60, 0, 96000 } }), 120.0, 120.0);

    // Progress is taken from the start of the last rendered block, not from the position reached
    // after it: 95000 / 96000 here, although 96000 samples have been played.
    render (engine, 96, 1000); // the last rendered block started at 95000
    EXPECT_LT (engine.getCurrentProgress (0), 1.0f);

    render (engine, 1, 1000); // ... and now at 96000
    EXPECT_FLOAT_EQ (engine.getCurrentProgress (0), 1.0f);
}

TEST (PlaybackEngine, LoopRegionKeepsEventsOnBothBoundsMovedToItsStart)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 59, (juce::uint8) 90), 44099);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 44100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 88200);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90), 88201);

    PlaybackEngine engine;
    // The region is 44100 to 88200. The events one sample outside it are dropped, the note-on
    // moves to 0 and the note-off to 44100, the loop end itself.
    engine.playWithLoopRegion (midi, 1.0, 2.0, 120.0, 120.0);

    EXPECT_EQ (engine.loopLengthSamples.load(), 44100);
    EXPECT_EQ (engine.totalLengthSamples.load(), 44100);

    // 300 blocks of 441 are exactly three passes; the fourth strike would fall on sample 132300,
    // the first one not rendered.
    const auto events = render (engine, 3 * 44100 / 441, 441);
    const auto ons = filterEvents (events, isNoteOn);

    ASSERT_EQ (ons.size(), 3u);
    for (size_t pass = 0; pass < ons.size(); ++pass)
    {
        EXPECT_EQ (ons[pass].message.getNoteNumber(), 60);
        EXPECT_EQ (ons[pass].time, (juce::int64) pass * 44100);
    }
}

TEST (PlaybackEngine, HalfTheHostTempoDoublesEveryTimeAndTheLoopLength)
{
    PlaybackEngine engine;
    engine.setLooping (true);
    // The scale is recording tempo over host tempo, 120 / 60 = 2, so the note at 1000 sounds at
    // 2000 and the loop of 44100 lasts 88200.
    engine.playWithLoopRegion (noteBuffer ({ { 60, 1000, 2000 } }), 0.0, 1.0, 120.0, 60.0);

    EXPECT_DOUBLE_EQ (engine.tempoScale.load(), 2.0);

    // The host tempo goes in again with each block and the engine follows it, so rendering at the
    // default 120 would undo the scale under test.
    const auto events = render (engine, 2 * 88200 / 441 + 10, 441, 60.0);
    const auto ons = filterEvents (events, isNoteOn);

    ASSERT_GE (ons.size(), 2u);
    EXPECT_EQ (ons[0].time, 2000);
    EXPECT_EQ (ons[1].time, 2000 + 88200);
}

TEST (PlaybackEngine, TempoRuleFallsBackForMissingTempos)
{
    struct Case
    {
        double recording, host, expectedRecording, expectedScale;
    };
    // A recording tempo that is zero, negative or NaN becomes 120, and a missing host tempo takes
    // the recording tempo, which gives scale 1. So 0 against 90 yields 120 / 90, and -5 against 0
    // yields 120 / 120.
    const Case cases[] = {
        { 0.0, 90.0, 120.0, 120.0 / 90.0 },   { -5.0, 0.0, 120.0, 1.0 }, { 100.0, 0.0, 100.0, 1.0 }, { 140.0, 70.0, 140.0, 2.0 },
        { std::nan (""), 120.0, 120.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        PlaybackEngine engine;
        engine.play (noteBuffer ({ { 60, 0, 100 } }), c.recording, c.host);
        EXPECT_DOUBLE_EQ (engine.recordingTempo.load(), c.expectedRecording);
        EXPECT_DOUBLE_EQ (engine.tempoScale.load(), c.expectedScale);
    }
}

//==============================================================================
// The loop is locked to the host's timeline: each pass lasts exactly the loop, whatever the
// block size, so the loop never drifts against the host's bars.
struct LoopGridCase
{
    int loopLength;
    int blockSize;
};

class LoopGrid : public ::testing::TestWithParam<LoopGridCase>
{
};

TEST_P (LoopGrid, EveryPassStartsOnAMultipleOfTheLoopLength)
{
    const auto [loopLength, blockSize] = GetParam();

    PlaybackEngine engine;
    engine.setLooping (true);
    engine.setSampleRate ((double) loopLength); // a one-second region is exactly the loop
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, loopLength / 2 } }), 0.0, 1.0, 120.0, 120.0);

    // The division rounds down, so one more block is rendered to cover twelve whole passes: 12000
    // / 512 gives 23, and 24 blocks reach 12288. The extra block can already hold the thirteenth
    // strike, hence the check for at least twelve.
    const auto totalSamples = loopLength * 12;
    const auto events = render (engine, totalSamples / blockSize + 1, blockSize);
    const auto ons = filterEvents (events, isNoteOn);

    ASSERT_GE (ons.size(), 12u);
    for (size_t pass = 0; pass < ons.size(); ++pass)
        EXPECT_EQ (ons[pass].time, (juce::int64) pass * loopLength) << "pass " << pass;

    EXPECT_TRUE (engine.loopRestarted.load());
}

// The pairs cover a loop end inside a block, exactly on a block edge, and several loop ends in one
// block: a block of 4096 over a loop of 1000 wraps four times.
INSTANTIATE_TEST_SUITE_P (BlockSizes, LoopGrid,
                          ::testing::Values (LoopGridCase { 1000, 512 }, LoopGridCase { 1000, 1000 }, LoopGridCase { 1000, 64 },
                                             LoopGridCase { 1000, 4096 }, LoopGridCase { 300, 512 }, LoopGridCase { 4410, 441 },
                                             LoopGridCase { 4411, 512 }),
                          [] (const ::testing::TestParamInfo<LoopGridCase>& info)
                          { return "Loop" + std::to_string (info.param.loopLength) + "Block" + std::to_string (info.param.blockSize); });

TEST (PlaybackEngine, LoopOfAThousandSamplesRestartsInsideTheSecondBlockOfFiveHundredTwelve)
{
    PlaybackEngine engine;
    engine.setLooping (true);
    engine.setSampleRate (1000.0);
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 400 } }), 0.0, 1.0, 120.0, 120.0);

    render (engine, 1, 512);
    EXPECT_FALSE (engine.takeLoopRestarted());

    // This block covers samples 512 to 1024, so the loop ends at offset 488 and the remaining 24
    // samples belong to the next pass.
    juce::MidiBuffer second;
    engine.fillNextBlock (second, 512, 120.0);
    EXPECT_TRUE (engine.takeLoopRestarted());
    EXPECT_EQ (engine.currentSamplePosition.load(), 24); // the rest of the block played the next pass

    bool restartedNoteOnAtLoopEnd = false;
    for (const auto metadata : second)
        if (metadata.getMessage().isNoteOn() && metadata.samplePosition == 1000 - 512)
            restartedNoteOnAtLoopEnd = true;
    EXPECT_TRUE (restartedNoteOnAtLoopEnd);
}

TEST (PlaybackEngine, NoteStruckAtTheLoopStartKeepsSoundingOverTheWrap)
{
    juce::MidiBuffer midi;
    // It has no note-off either, but each pass strikes it again on its first sample, so the wrap
    // leaves it sounding and releases just the note at 900.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 900); // has no note-off

    PlaybackEngine engine;
    engine.setLooping (true);
    engine.setSampleRate (1000.0);
    engine.playWithLoopRegion (midi, 0.0, 1.0, 120.0, 120.0);

    // 1024 samples hold a single wrap, so one release is expected in all.
    const auto events = render (engine, 4, 256);
    const auto offs = filterEvents (events, isNoteOff);

    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (offs[0].message.getNoteNumber(), 50);
    EXPECT_EQ (offs[0].time, 1000); // at the loop end, not at the end of the block
}

TEST (PlaybackEngine, NoteOffOnTheLoopEndComesBeforeTheRestrikeAtTheSameInstant)
{
    PlaybackEngine engine;
    engine.setLooping (true);
    engine.setSampleRate (1000.0);
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 1000 } }), 0.0, 1.0, 120.0, 120.0);

    // The second block spans 700 to 1400 and so contains the loop end, where the note-off and the
    // next pass's note-on share sample 1000. In the other order the note-off would silence the new
    // strike.
    const auto events = render (engine, 3, 700);
    const auto notes = filterEvents (events, [] (const juce::MidiMessage& m) { return m.isNoteOnOrOff(); });

    ASSERT_GE (notes.size(), 3u);
    EXPECT_TRUE (isNoteOn (notes[0].message));
    EXPECT_EQ (notes[1].time, 1000);
    EXPECT_TRUE (isNoteOff (notes[1].message));
    EXPECT_EQ (notes[2].time, 1000);
    EXPECT_TRUE (isNoteOn (notes[2].message));
}

TEST (PlaybackEngine, NoteOnLyingOnTheLoopEndIsNotSounded)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 500);
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 1000);

    PlaybackEngine engine;
    engine.setLooping (true);
    engine.setSampleRate (1000.0);
    engine.playWithLoopRegion (midi, 0.0, 1.0, 120.0, 120.0);

    // 2560 samples cross the loop end twice. No event may carry pitch 72, so a stray note-off for
    // it fails the test as well.
    const auto events = render (engine, 5, 512);
    for (const auto& e : events)
        EXPECT_NE (e.message.getNoteNumber(), 72) << e.message.getDescription();
}

//==============================================================================
TEST (PlaybackEngine, RepositionResumesWithEveryNoteOfAChordOnThePosition)
{
    juce::MidiBuffer midi;
    for (auto pitch : { 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), 1000);
    // Lies before the position jumped to, so it must not be caught up on: a jump does not strike
    // notes whose start has passed.
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 500);

    PlaybackEngine engine;
    engine.play (midi, 120.0, 120.0);
    // Offset 0 of the next block is now sample 1000. Events lying exactly on the new position
    // belong to what is still to play, and that means the whole chord, not just one of its notes.
    engine.setSamplePosition (1000);

    juce::MidiBuffer out;
    engine.fillNextBlock (out, 256, 120.0);

    int chordNotesAtStart = 0;
    for (const auto metadata : out)
    {
        EXPECT_NE (metadata.getMessage().getNoteNumber(), 72);
        if (metadata.getMessage().isNoteOn() && metadata.samplePosition == 0)
            ++chordNotesAtStart;
    }
    EXPECT_EQ (chordNotesAtStart, 3);
}

TEST (PlaybackEngine, RepositionTakesThePositionModuloTheScaledLoop)
{
    struct Case
    {
        double hostTempo;
        juce::int64 position, expected;
    };
    // The wrap uses the loop length after tempo scaling, so 10000 gives 2000 for a loop of 4000
    // and also for one of 8000. A negative position counts back from the loop end, -1000 giving
    // 3000, where a plain % would stay negative.
    const Case cases[] = {
        { 120.0, 10000, 2000 }, // loop of 4000 samples
        { 60.0, 10000, 2000 },  // scaled loop of 8000 samples
        { 60.0, 7000, 7000 },
        { 120.0, -1000, 3000 },
    };

    for (const auto& c : cases)
    {
        PlaybackEngine engine;
        engine.setSampleRate (4000.0);
        engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 100 } }), 0.0, 1.0, 120.0, c.hostTempo);
        engine.setSamplePosition (c.position);
        // The new position can be read at once, without a block being rendered first.
        EXPECT_EQ (engine.currentSamplePosition.load(), c.expected) << c.position << " at " << c.hostTempo;
    }
}

TEST (PlaybackEngine, RepositionSwitchesOffTheNotesItLeavesBehind)
{
    PlaybackEngine engine;
    engine.play (noteBuffer ({ { 60, 0, 5000 } }), 120.0, 120.0);

    render (engine, 1, 512);
    // The clip's own note-off at 5000 is jumped over and will not be played, so the engine has to
    // release the note itself.
    engine.setSamplePosition (8000);

    juce::MidiBuffer out;
    engine.fillNextBlock (out, 512, 120.0);

    // Exactly one event: a jump releases the held note but adds no all-notes-off, and 8000 is
    // still within the half second after the last event at 5000.
    ASSERT_EQ (out.getNumEvents(), 1);
    const auto metadata = *out.begin();
    EXPECT_TRUE (metadata.getMessage().isNoteOff());
    EXPECT_EQ (metadata.getMessage().getNoteNumber(), 60);
    EXPECT_EQ (metadata.samplePosition, 0);
}

//==============================================================================
TEST (PlaybackEngine, PlayingTwiceBeforeARenderReleasesTheFirstRunsNotes)
{
    PlaybackEngine engine;
    engine.play (noteBuffer ({ { 60, 0, 10000 }, { 64, 0, 10000 } }), 120.0, 120.0);
    render (engine, 1, 512);

    // This run is replaced before a block is rendered, so pitch 67 has not sounded and needs no
    // release. The releases owed to 60 and 64 must outlast the second play.
    engine.play (noteBuffer ({ { 67, 0, 10000 } }), 120.0, 120.0);
    engine.play (noteBuffer ({ { 70, 0, 10000 } }), 120.0, 120.0);

    juce::MidiBuffer out;
    engine.fillNextBlock (out, 512, 120.0);

    juce::Array<int> released;
    for (const auto metadata : out)
        if (metadata.getMessage().isNoteOff())
            released.add (metadata.getMessage().getNoteNumber());

    EXPECT_EQ (released, juce::Array<int> ({ 60, 64 }));
}

TEST (PlaybackEngine, EmptyPlayWhilePlayingStopsAndStillReleasesHeldNotes)
{
    PlaybackEngine engine;
    engine.play (noteBuffer ({ { 60, 0, 10000 } }), 120.0, 120.0);
    render (engine, 1, 512);

    // An empty clip ends the running one, but the held note still has to be released by a later
    // block.
    engine.play ({}, 120.0, 120.0);
    EXPECT_FALSE (engine.isPlaying.load());

    const auto events = render (engine, 2, 512);
    // Unlike stop, this path sends no all-notes-off or sustain-off: the single note-off is all
    // that comes out.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (isNoteOff (events[0].message));
    EXPECT_EQ (events[0].message.getNoteNumber(), 60);
}

TEST (PlaybackEngine, StopReleasesHeldNotesAndSendsAllNotesOffAndSustainOff)
{
    PlaybackEngine engine;
    engine.play (noteBuffer ({ { 62, 0, 10000 } }, 2), 120.0, 120.0);
    render (engine, 1, 512);

    engine.stop();
    EXPECT_FALSE (engine.isPlaying.load());
    // stop emits nothing itself. The release stays pending until a block carries it out, so the
    // host must render at least once more after a stop.
    EXPECT_TRUE (engine.hasPendingRelease());

    // Everything lands on sample 0 of the first block and the second adds nothing, so the release
    // is sent once.
    const auto events = render (engine, 2, 512);

    EXPECT_EQ (filterEvents (events, isAllNotesOff).size(), 16u);
    EXPECT_EQ (filterEvents (events, isSustainOff).size(), 16u);

    const auto offs = filterEvents (events, isNoteOff);
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (offs[0].message.getNoteNumber(), 62);
    EXPECT_EQ (offs[0].message.getChannel(), 2);

    for (const auto& e : events)
        EXPECT_EQ (e.time, 0);

    EXPECT_FALSE (engine.hasPendingRelease());
}

TEST (PlaybackEngine, StopThenPlayBeforeARenderStillReleasesTheOldNotes)
{
    PlaybackEngine engine;
    engine.play (noteBuffer ({ { 60, 0, 10000 } }), 120.0, 120.0);
    render (engine, 1, 512);

    engine.stop();
    // Starting a run must not throw away the release that stop left pending, or pitch 60 would
    // hang.
    engine.play (noteBuffer ({ { 72, 100, 200 } }), 120.0, 120.0);

    juce::MidiBuffer out;
    engine.fillNextBlock (out, 512, 120.0);

    bool released60 = false;
    for (const auto metadata : out)
        if (metadata.getMessage().isNoteOff() && metadata.getMessage().getNoteNumber() == 60)
            released60 = true;
    EXPECT_TRUE (released60);
}

TEST (PlaybackEngine, StopKeepsTheLoopingFlag)
{
    PlaybackEngine engine;
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 100 } }), 0.0, 1.0, 120.0, 120.0);
    // Stopping clears the loop length but not the looping flag, and progress reads -1 when nothing
    // is playing.
    engine.stop();

    EXPECT_TRUE (engine.looping.load());
    EXPECT_EQ (engine.loopLengthSamples.load(), 0);
    EXPECT_FLOAT_EQ (engine.getCurrentProgress (0), -1.0f);
}

TEST (PlaybackEngine, ZeroLengthRegionLoopsTheWholeBufferAtItsLastEvent)
{
    PlaybackEngine engine;
    // Start and end are equal, so there is no region to cut. The whole clip loops instead, with
    // its last event at 3000 as the loop end.
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 3000 } }), 2.0, 2.0, 120.0, 120.0);

    EXPECT_TRUE (engine.looping.load());
    EXPECT_EQ (engine.loopLengthSamples.load(), 3000);

    const auto ons = filterEvents (render (engine, 20, 500), isNoteOn);
    EXPECT_EQ (timesOf (ons), (std::vector<juce::int64> { 0, 3000, 6000, 9000 }));
}

TEST (PlaybackEngine, ProgressLooksBackByTheBlocksTheListenerLags)
{
    PlaybackEngine engine;
    engine.setLooping (true);
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 100 } }), 0.0, 1.0, 120.0, 120.0);

    render (engine, 20, 512); // position 10240 in a loop of 44100

    EXPECT_EQ (engine.currentSamplePosition.load(), 10240);
    // A lag of two blocks steps back from the start of the last rendered block: 10240 - 512 =
    // 9728, and 9728 - 2 * 512 = 8704.
    EXPECT_FLOAT_EQ (engine.getCurrentProgress (2), 8704.0f / 44100.0f);
    EXPECT_FLOAT_EQ (engine.getCurrentProgress (0), 9728.0f / 44100.0f);
}

TEST (PlaybackEngine, OneShotAfterALoopingRunHasNoLoopEnd)
{
    PlaybackEngine engine;
    // This loop is 441 samples long. If that length survived into the one-shot below, its 5120
    // rendered samples would cross a loop end and set the restart flag.
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 100 } }), 0.0, 0.01, 120.0, 120.0);
    // playWithLoopRegion has switched looping on, so it must be switched off again for the next
    // run to be a one-shot.
    engine.setLooping (false);
    engine.play (noteBuffer ({ { 62, 0, 10000 } }), 120.0, 120.0);

    EXPECT_EQ (engine.loopLengthSamples.load(), 0);
    render (engine, 10, 512);
    EXPECT_FALSE (engine.loopRestarted.load());
}

//==============================================================================
TEST (PlaybackEngine, NoNoteIsLeftHangingWhileAnotherThreadRestartsStopsAndMovesIt)
{
    juce::MidiBuffer clip;
    for (int i = 0; i < 64; ++i)
    {
        // Eight pitches over three channels, so the same channel and pitch return after 24 notes,
        // 16800 samples later. Notes last 1500 samples, so a note is over before its next strike
        // and an on/off flag is enough to track it.
        const auto pitch = 40 + (i * 5) % 40;
        clip.addEvent (juce::MidiMessage::noteOn (1 + i % 3, pitch, (juce::uint8) 100), i * 700);
        clip.addEvent (juce::MidiMessage::noteOff (1 + i % 3, pitch), i * 700 + 1500);
    }

    PlaybackEngine engine;
    std::atomic<bool> done { false };
    // Written by the audio thread alone and read by the test after join, so it needs no lock.
    int sounding[16][128] {};

    std::thread audio (
        [&]
        {
            juce::MidiBuffer out;
            while (! done.load())
            {
                out.clear();
                engine.fillNextBlock (out, 256, 120.0);
                for (const auto metadata : out)
                {
                    const auto m = metadata.getMessage();
                    if (m.isNoteOn())
                        sounding[m.getChannel() - 1][m.getNoteNumber()] = 1;
                    else if (m.isNoteOff())
                        sounding[m.getChannel() - 1][m.getNoteNumber()] = 0;
                    // All-notes-off is not counted: many instruments ignore it, so every note
                    // must get its own note-off.
                }
            }
        });

    // The fixed seed repeats the same choices in each run, but how they interleave with the audio
    // thread still varies.
    juce::Random random (42);
    const auto until = juce::Time::getMillisecondCounter() + 300;
    while (juce::Time::getMillisecondCounter() < until)
    {
        switch (random.nextInt (4))
        {
        case 0:
            engine.play (clip, 120.0, 120.0);
            break;
        case 1:
            // The host tempo given here differs from the 120 the audio thread renders with, so a
            // rescale is mixed in with the restarts.
            engine.playWithLoopRegion (clip, 0.1, 0.6, 120.0, 100.0);
            break;
        case 2:
            engine.setSamplePosition (random.nextInt (40000));
            break;
        default:
            engine.stop();
            break;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (500)));
    }

    engine.stop();
    // The last stop is carried out by the audio thread, so done may be set only after it has had
    // time to render; otherwise the loop could end with the note-offs still pending.
    std::this_thread::sleep_for (std::chrono::milliseconds (20)); // a few more renders
    done = true;
    audio.join();

    int hanging = 0;
    for (auto& channel : sounding)
        for (auto note : channel)
            hanging += note;
    EXPECT_EQ (hanging, 0);
}

TEST (PlaybackEngine, ScaledLoopOfAFractionalLengthDoesNotDriftOverManyPasses)
{
    PlaybackEngine engine;
    engine.setSampleRate (1000.0);
    engine.playWithLoopRegion (noteBuffer ({ { 60, 0, 400 } }), 0.0, 1.0, 120.0, 110.0);

    // One pass lasts 1090.909 samples. Rounding each pass to 1091 would be 0.09 too long every
    // time and some 4.5 samples late by pass 49, well outside the tolerance of one sample.
    const auto exactPass = 1000.0 * 120.0 / 110.0;
    const auto ons = filterEvents (render (engine, (int) (exactPass * 50 / 512) + 1, 512, 110.0), isNoteOn);

    ASSERT_GE (ons.size(), 50u);
    for (size_t pass = 0; pass < ons.size(); ++pass)
        EXPECT_NEAR ((double) ons[pass].time, (double) pass * exactPass, 1.0) << "pass " << pass;
}

// Notes held on several channels, across the ends of the 64-note halves of a channel: however the
// engine lets go of them (the loop comes round, a stop, a jump), their note-offs come channel by
// channel, each channel's lowest note first, and a note the loop's start strikes again is kept.
struct HeldNotesRelease
{
    const char* name;
    bool looping;
    // Applied between the two renders, with all the notes held; it is empty where the loop end
    // alone does the releasing.
    std::function<void (PlaybackEngine&)> letGo;
    // Counted from the first block after letGo, not from the start of the run.
    juce::int64 releaseTime;
    bool loopStartNoteKept; // the note the clip strikes at its start, held too
};

class HeldNotesReleaseOrder : public ::testing::TestWithParam<HeldNotesRelease>
{
};

TEST_P (HeldNotesReleaseOrder, NoteOffsComeChannelByChannelFromTheLowestNote)
{
    // (channel, note) struck at 300 samples and after, never released in the clip.
    const std::vector<std::pair<int, int>> held { { 16, 127 }, { 1, 64 }, { 3, 5 }, { 1, 63 }, { 1, 0 }, { 3, 64 } };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 100), 0); // struck again by each pass
    // Struck one sample apart in this mixed order, so the sorted order expected below cannot come
    // from the order of the strikes. Notes 63 and 64 of channel 1 sit on either side of the split
    // between the halves.
    for (size_t i = 0; i < held.size(); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (held[i].first, held[i].second, (juce::uint8) 100), 300 + (int) i);

    PlaybackEngine engine;
    engine.setSampleRate (1000.0);
    engine.setLooping (GetParam().looping);
    if (GetParam().looping)
        engine.playWithLoopRegion (midi, 0.0, 1.0, 120.0, 120.0);
    else
        engine.play (midi, 120.0, 120.0);

    // 512 samples take in the strikes at 0 and at 300 to 305 but stop short of the loop end at
    // 1000, so all seven notes are held when letGo runs.
    const auto struck = render (engine, 2, 256);
    ASSERT_EQ (filterEvents (struck, isNoteOn).size(), held.size() + 1);
    GetParam().letGo (engine);

    const auto offs = filterEvents (render (engine, 2, 256), isNoteOff);
    std::vector<std::pair<int, int>> expected { { 1, 0 }, { 1, 63 }, { 1, 64 }, { 3, 5 }, { 3, 64 }, { 16, 127 } };
    // Index 3 is behind the three notes of channel 1 and ahead of channel 3, which keeps the list
    // in channel order.
    if (! GetParam().loopStartNoteKept)
        expected.insert (expected.begin() + 3, { 2, 40 });
    ASSERT_EQ (offs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (offs[i].message.getChannel(), expected[i].first) << i;
        EXPECT_EQ (offs[i].message.getNoteNumber(), expected[i].second) << i;
        EXPECT_EQ (offs[i].time, GetParam().releaseTime) << i;
    }
}

// The second render starts at sample 512, so the loop end at 1000 falls at 488 of it. A stop or a
// jump releases on the first sample, and drops the note at the loop start too because no new pass
// strikes it.
INSTANTIATE_TEST_SUITE_P (WaysToLetGo, HeldNotesReleaseOrder,
                          ::testing::Values (HeldNotesRelease { "loopComesRound", true, [] (PlaybackEngine&) {}, 1000 - 512, true },
                                             HeldNotesRelease { "stop", false, [] (PlaybackEngine& e) { e.stop(); }, 0, false },
                                             HeldNotesRelease { "jump", false, [] (PlaybackEngine& e) { e.setSamplePosition (900); }, 0,
                                                                false }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Between its events a run's blocks only move its position on; any change made meanwhile (a new
// run taken over, a tempo, a jump, a start) must be seen by the very next block. A loop of ten
// thousand samples with notes at 500 and 3000 plays to sample 1000 in blocks of 100; then the
// change is made, and the first note-on after it must come where the changed run puts it.
struct ChangeBetweenEvents
{
    const char* name;
    std::function<void (PlaybackEngine&)> change;
    double hostTempoAfter;
    // Includes the 1000 samples played before the change.
    juce::int64 firstNoteOnAfter; // samples from the start of the first block
};

class QuietStretchChange : public ::testing::TestWithParam<ChangeBetweenEvents>
{
};

TEST_P (QuietStretchChange, TheBlockAfterAChangeRendersTheChangedRun)
{
    const auto& change = GetParam();
    constexpr int blockSize = 100;

    PlaybackEngine engine;
    engine.setSampleRate (10000.0);
    engine.playWithLoopRegion (noteBuffer ({ { 60, 500, 600 }, { 62, 3000, 3100 } }), 0.0, 1.0, 120.0, 120.0);

    // Ten blocks bring the run to 1000, midway between the notes at 500 and 3000, where the coming
    // blocks have no event to play.
    const auto before = filterEvents (render (engine, 10, blockSize), isNoteOn);
    ASSERT_EQ (timesOf (before), std::vector<juce::int64> { 500 });

    change.change (engine);

    const auto after = filterEvents (render (engine, 60, blockSize, change.hostTempoAfter), isNoteOn);
    ASSERT_FALSE (after.empty());
    // The second render counts from 0 again, so the 1000 samples of the first are added back.
    EXPECT_EQ (1000 + after.front().time, change.firstNoteOnAfter);
}

// With the host at 240 the scale is 0.5 and the note at 3000 moves to 1500. The position stays at
// 1000, so it sounds 500 samples later. The jump to 400 leaves 100 samples to the note at 500,
// giving 1100.
INSTANTIATE_TEST_SUITE_P (
    Changes, QuietStretchChange,
    ::testing::Values (ChangeBetweenEvents { "LiveRebuildTakenOver",
                                             [] (PlaybackEngine& engine)
                                             {
                                                 // Destroyed when the lambda returns, before the next
                                                 // block is rendered, so the engine may keep nothing
                                                 // that points into it. The adopted run plays from
                                                 // its own start, which puts its note at 1000 + 200.
                                                 PlaybackEngine rebuilt;
                                                 rebuilt.setSampleRate (10000.0);
                                                 rebuilt.playWithLoopRegion (noteBuffer ({ { 64, 200, 300 } }), 0.0, 1.0, 120.0, 120.0);
                                                 engine.adoptRun (rebuilt, 120.0);
                                             },
                                             120.0, 1200 },
                       ChangeBetweenEvents { "HostTempoDoubled", [] (PlaybackEngine&) {}, 240.0, 1500 },
                       ChangeBetweenEvents { "JumpBackBeforeTheFirstNote", [] (PlaybackEngine& engine) { engine.setSamplePosition (400); },
                                             120.0, 1100 },
                       ChangeBetweenEvents { "NewRunStarted",
                                             [] (PlaybackEngine& engine) {
                                                 // A new run starts from its beginning and not from
                                                 // the old position: its note at 300 sounds at 1000 +
                                                 // 300.
                                                 engine.playWithLoopRegion (noteBuffer ({ { 65, 300, 400 } }), 0.0, 1.0, 120.0, 120.0);
                                             },
                                             120.0, 1300 }),
    [] (const ::testing::TestParamInfo<ChangeBetweenEvents>& info) { return std::string (info.param.name); });

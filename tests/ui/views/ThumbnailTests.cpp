/*
 * Checks how a thumbnail turns MIDI buffers and files into notes and paints them, and how the
 * playhead is drawn and then followed by the roll. Painting is tested by rendering to an image and
 * reading single pixels whose positions follow from the component's size. The two tests that
 * follow playback call timerCallback() by hand instead of waiting for a timer, so the progress
 * they read belongs to a known state of the processor.
 */
#include "ui/UiTestSupport.h"
#include "ViewsTestSupport.h"

#include "core/processor/PluginProcessor.h"
#include "ui/views/PlayheadRenderer.h"
#include "ui/views/Thumbnail.h"

#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (Thumbnail, BuffersGiveSecondsAndZeroLengthNotesATenthOfASecond)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    // Sample 44100 at 44.1 kHz is 1 s. With no note-off after it, this note gets 0.25 s, which
    // makes the total 1.0 + 0.25 = 1.25 s.
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 64), 44100);

    Thumbnail thumbnail;
    EXPECT_EQ (thumbnail.getWidth(), 150);
    thumbnail.setMidiBuffer (midi, 44100.0, 0.0);

    ASSERT_EQ (thumbnail.notes.size(), 2);
    EXPECT_DOUBLE_EQ (thumbnail.notes[0].duration, 0.1) << "unlike the roll, kept";
    EXPECT_DOUBLE_EQ (thumbnail.notes[1].duration, 0.25) << "never closed";
    EXPECT_EQ (thumbnail.notes[1].channel, 2);
    EXPECT_EQ (thumbnail.minPitch, 60);
    EXPECT_EQ (thumbnail.maxPitch, 64);
    EXPECT_DOUBLE_EQ (thumbnail.totalLength, 1.25);
}

TEST (Thumbnail, FilesKeepTicksAndTimecodeFilesStayEmpty)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    auto track = makeSequence ({ { 60, 0, 1 } });
    // Times in a file are ticks: at 480 per quarter, 960 is the third beat. The open note would
    // end at 960 + 480 = 1440, so a total of 1920 can come only from the end-of-track event.
    track.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 960.0);
    track.addEvent (juce::MidiMessage::endOfTrack(), 1920.0);
    file.addTrack (track);

    Thumbnail thumbnail;
    thumbnail.setMidiFile (file);
    ASSERT_EQ (thumbnail.notes.size(), 2);
    EXPECT_DOUBLE_EQ (thumbnail.notes[1].duration, 480.0) << "a note left open lasts a quarter";
    EXPECT_DOUBLE_EQ (thumbnail.totalLength, 1920.0) << "the last event's time";

    // The same thumbnail is loaded again, so the two notes of the first load must be gone, not
    // merely left unadded to.
    orvantis::test::setTimecodeFormat (file);
    thumbnail.setMidiFile (file);
    EXPECT_TRUE (thumbnail.notes.isEmpty());
}

TEST (Thumbnail, ASingleNoteSitsInTheMiddleAndTheLoopShadesTheRest)
{
    Thumbnail thumbnail;
    // An odd height gives a true middle row, 20. The eight beats last 4 s at 120 BPM, so over 100
    // pixels the loop from 1 s to 3 s covers x = 25 to 75: x = 10 is shaded and x = 50 is not.
    thumbnail.setSize (100, 41);
    thumbnail.setMidiBuffer (makeBuffer ({ { 60, 0, 8 } }), 44100.0, 140.0);
    thumbnail.loopStart = 1.0;
    thumbnail.loopEnd = 3.0;

    const auto image = render (thumbnail);
    EXPECT_EQ (image.getPixelAt (10, 30).getARGB(), 0xff0d0d0du) << "outside the loop: the ground under half black";
    EXPECT_GT (image.getPixelAt (50, 20).getBlue(), 150) << "the bar at 0.5 of the height, inside the loop";
    EXPECT_LT (image.getPixelAt (50, 30).getBlue(), 40);
}

TEST (Thumbnail, FollowingStopsWithoutAProcessor)
{
    Thumbnail thumbnail;
    thumbnail.playheadProgress = 0.5f;
    thumbnail.generationId = "gen";
    thumbnail.startTimer (16);
    // No processor was ever set, so one tick has to undo the whole following state: the timer, the
    // progress (-1 means no playhead) and the generation's id.
    thumbnail.timerCallback();
    EXPECT_FALSE (thumbnail.isTimerRunning());
    EXPECT_EQ (thumbnail.playheadProgress, -1.0f);
    EXPECT_TRUE (thumbnail.generationId.isEmpty());
}

TEST (PlayheadRenderer, DrawsInsideItsAreaInEitherStyle)
{
    const auto draw = [] (float progress, PlayheadRenderer::Style style)
    {
        return drawInto (100, 20, [=] (juce::Graphics& g)
        {
            g.fillAll (juce::Colours::black);
            // The area runs from x = 10 to 90 in a 100 pixel image, so progress 0.5 puts the
            // playhead at 10 + 0.5 * 80 = 50. The margins show whether anything is painted outside
            // the area.
            PlayheadRenderer::paint (g, { 10.0f, 0.0f, 80.0f, 20.0f }, progress, style);
        });
    };

    const auto middle = draw (0.5f, PlayheadRenderer::loopStyle);
    EXPECT_GT (middle.getPixelAt (50, 10).getBrightness(), 0.95f) << "the white core";
    EXPECT_GT (middle.getPixelAt (41, 10).getRed(), middle.getPixelAt (41, 10).getGreen()) << "a peach trail";
    EXPECT_EQ (middle.getPixelAt (60, 10).getARGB(), 0xff000000u) << "no trail to the right";

    const auto green = draw (0.5f, PlayheadRenderer::phraseStyle);
    EXPECT_GT (green.getPixelAt (41, 10).getGreen(), green.getPixelAt (41, 10).getBlue());

    const auto before = draw (-1.0f, PlayheadRenderer::loopStyle);
    const auto after = draw (1.0f, PlayheadRenderer::loopStyle);
    for (int x = 0; x < 100; ++x)
    {
        EXPECT_EQ (before.getPixelAt (x, 10).getARGB(), 0xff000000u) << x;
        // At progress 1 the playhead stands on the right edge, x = 90, so that column is left out
        // of the check.
        if (x < 10 || x > 90)
        {
            EXPECT_EQ (after.getPixelAt (x, 10).getARGB(), 0xff000000u) << "clipped to the area: " << x;
        }
    }
}

TEST (PlayheadRenderer, TheRollFollowsTheMasterPhraseAndLetsGoWhenItStops)
{
    // Declared before the roll, which is given a pointer to it, so the processor is destroyed
    // after the roll.
    OrvantisAudioProcessor processor;
    SizedRoll sized;
    auto& roll = sized.roll;
    roll.setProcessor (&processor);
    roll.setMidiData (makeBuffer (phraseOfBars (4)), 44100.0, 8.0, 120.0);

    roll.timerCallback();
    EXPECT_EQ (roll.getPlayheadProgress(), -1.0f) << "nothing plays";

    // The host is stopped, so the phrase starts in the first block; four seconds in, it is halfway.
    BlockDriver driver (processor, 44100.0, 441);
    processor.requestAlignedPlayback (roll.getLoopRegionMidiData(), 8.0);
    // A block of 441 samples lasts 10 ms, so 400 blocks make 4 s of the 8 s phrase. The tolerance
    // of 0.01 is 80 ms, or eight blocks.
    driver.run (400);
    ASSERT_TRUE (processor.getMasterEngine().isPlaying.load());
    roll.timerCallback();
    EXPECT_NEAR (roll.getPlayheadProgress(), 0.5f, 0.01f);
    EXPECT_NEAR (roll.getShownPlayheadProgress(), 0.5f, 0.01f);

    processor.stopMasterPhrase();
    // The roll polls the engine, so the stop reaches both progress values through this tick.
    roll.timerCallback();
    EXPECT_EQ (roll.getPlayheadProgress(), -1.0f);
    EXPECT_EQ (roll.getShownPlayheadProgress(), -1.0f);
}

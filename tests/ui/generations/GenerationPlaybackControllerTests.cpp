/*
 * Checks that the playing marker, the pulsing look of the rows and the audio engine agree on what
 * plays. Each test clicks cells in a table rig, runs audio blocks so that the processor acts on
 * the request, and compares the three. They cover starting and arming, the ways to stop, playing a
 * selection, and stops that come from the processor itself. In the last case the controller learns
 * of the change through followProcessor(), so that call has to come after the block.
 */
#include "GenerationsTableTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using Row = GenerationRowComponent;
using Playback = GenerationPlaybackController;

namespace
{
// Reads the processor's playback snapshot rather than the table, so the tests can compare the
// engine with what the rows show.
bool enginePlays (const OrvantisAudioProcessor& p)
{
    return p.getPlaybackSnapshot().generation.playing;
}

/** The display indices of the rows that show the playing look. */
std::vector<int> pulsingRows (const TableRig& rig)
{
    std::vector<int> pulsing;
    for (int i = 0; i < rig.table->getNumRows(); ++i)
        if (rig.row (i).isPulsing())
            pulsing.push_back (i);
    return pulsing;
}
} // namespace

//==============================================================================
// Whatever starts a generation, one row carries the marker and the playing look, and it is the
// row of the generation that plays or waits armed to take over.
TEST (GenerationPlayback, ExactlyOneRowPlaysAfterEachStart)
{
    enum class Step
    {
        play,
        arm
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<Step, int>> steps;
        // The row expected to carry the marker once the steps have run; in these cases it is the
        // row of the last step.
        int playingRow;
    };

    const Case cases[] {
        { "play one row", { { Step::play, 0 } }, 0 },
        { "play another row", { { Step::play, 0 }, { Step::play, 2 } }, 2 },
        { "arm another row while one plays", { { Step::play, 0 }, { Step::arm, 1 } }, 1 },
        { "arm one row, then play another", { { Step::arm, 0 }, { Step::play, 2 } }, 2 },
        { "play, arm another, play a third", { { Step::play, 0 }, { Step::arm, 1 }, { Step::play, 2 } }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case, so that no marker or armed generation carries over from the one
        // before.
        TableRig rig;
        rig.addGenerations (3);
        // The test never moves the host transport, so DAW sync is switched off to keep starts
        // independent of it.
        rig.processor.setSyncToDawEnabled (false);

        for (const auto& [step, index] : c.steps)
        {
            if (step == Step::play)
                rig.clickCell (index, &Row::getPlayArea);
            else
                clickAt (rig.row (index), { 500, 20 });
            // A block after every step lets the processor take up one request before the next
            // click arrives.
            rig.driver.processBlock();
        }

        const auto expectedId = rig.manager().getGenerations()[c.playingRow].id;
        EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), c.playingRow);
        EXPECT_EQ (pulsingRows (rig), std::vector<int> { c.playingRow });
        // This holds for played rows as well as armed ones: starting a row also makes its
        // generation the armed one.
        EXPECT_EQ (rig.processor.getArmedGenerationId(), expectedId);

        // An armed take-over starts in the next block; by then the engine plays the marked row.
        rig.driver.processBlock();
        EXPECT_TRUE (enginePlays (rig.processor));
        EXPECT_EQ (rig.processor.getPlayingGenerationId(), expectedId);
    }
}

// Every way of stopping takes the marker and the playing look off the rows.
TEST (GenerationPlayback, StoppingClearsThePlayingRow)
{
    struct Case
    {
        const char* name;
        std::function<void (TableRig&)> stop;
    };

    const Case cases[] {
        { "second click on the playing row", [] (TableRig& rig) { rig.clickCell (1, &Row::getPlayArea); } },
        { "Stop All", [] (TableRig& rig) { rig.table->getPlayback().stopAll(); } },
        { "the master stops with +Master", [] (TableRig& rig) { rig.table->getPlayback().stopWithMaster(); } },
        { "the playing row is deleted",
          [] (TableRig& rig)
          {
              rig.clickCell (1, &Row::getDeleteArea);
              // Deleting leaves the rebuild of the rows pending; it is run here so that the checks
              // below see the table without the deleted row.
              rig.table->flushPendingRebuild();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TableRig rig;
        rig.addGenerations (3);
        rig.processor.setSyncToDawEnabled (false);
        int stopped = 0;
        rig.table->getPlayback().onPlaybackStopped = [&] { ++stopped; };

        rig.clickCell (1, &Row::getPlayArea);
        rig.driver.processBlock();
        // Without a row that really plays and pulses first, the checks after the stop would pass
        // for nothing.
        ASSERT_TRUE (enginePlays (rig.processor));
        ASSERT_EQ (pulsingRows (rig), std::vector<int> { 1 });

        c.stop (rig);
        // The controller is told to stop at once, but the engine state is read after one more
        // block so that the processor has handled it.
        rig.driver.processBlock();

        EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), Playback::nothingPlaying);
        EXPECT_TRUE (pulsingRows (rig).empty());
        EXPECT_FALSE (enginePlays (rig.processor));
        // Zero is accepted too, so the test does not demand a report from each way of stopping.
        EXPECT_LE (stopped, 1) << "a stop is reported once at most";
    }
}

// Play Selected marks the selection, not a row, and a row's Play takes over from it.
TEST (GenerationPlayback, ARowTakesOverFromTheSelection)
{
    TableRig rig;
    rig.addGenerations (3);
    rig.processor.setSyncToDawEnabled (false);
    rig.clickCell (0, &Row::getSelectArea);
    rig.clickCell (2, &Row::getSelectArea);

    auto& playback = rig.table->getPlayback();
    playback.playOrStopSelected();
    rig.driver.processBlock();
    // While a selection plays, getPlayingRow() returns a marker value instead of a row index, and
    // each selected row pulses.
    EXPECT_EQ (playback.getPlayingRow(), Playback::selectionPlaying);
    EXPECT_EQ (pulsingRows (rig), (std::vector<int> { 0, 2 }));

    // Row 1 is not part of the selection, so rows 0 and 2 have to lose the playing look for this
    // check to hold.
    rig.clickCell (1, &Row::getPlayArea);
    rig.driver.processBlock();
    EXPECT_EQ (playback.getPlayingRow(), 1);
    EXPECT_EQ (pulsingRows (rig), std::vector<int> { 1 });
    EXPECT_EQ (rig.processor.getPlayingGenerationId(), rig.manager().getGenerations()[1].id);
}

// The processor can stop a row's generation on its own; the panel's poll then takes the stop
// square off the row, and puts it back when the host brings the generation back.
TEST (GenerationPlayback, ARowShowsWhatPlaysAfterTheProcessorStoppedIt)
{
    struct Case
    {
        const char* name;
        bool dawSync;
        bool autoRecord;
        // The transport state at the click. The test then flips it, so true makes the host stop
        // and false makes it start, and that flip is what ends the generation.
        bool hostPlaysAtTheClick;
        bool comesBackWithTheNextHostStart;
    };

    const Case cases[] {
        { "the host stops with DAW-Sync", true, false, true, true },
        { "the host starts an auto-recording", false, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TableRig rig;
        rig.addGenerations (3);
        rig.processor.setSyncToDawEnabled (c.dawSync);
        rig.processor.setAutoRecordOnPlay (c.autoRecord);
        auto& playback = rig.table->getPlayback();
        auto& host = rig.driver.playHead();

        host.setPlaying (c.hostPlaysAtTheClick);
        rig.clickCell (1, &Row::getPlayArea);
        rig.driver.processBlock();
        // Stands in for the panel's poll, which copies the processor's state to the rows.
        playback.followProcessor (false);
        ASSERT_TRUE (enginePlays (rig.processor));
        ASSERT_TRUE (rig.row (1).isPlayingHere());

        host.setPlaying (! c.hostPlaysAtTheClick);
        rig.driver.processBlock();
        playback.followProcessor (false);

        EXPECT_FALSE (enginePlays (rig.processor));
        EXPECT_FALSE (rig.row (1).isPlayingHere()) << "the row still offers to stop what no longer plays";
        EXPECT_TRUE (pulsingRows (rig).empty());
        EXPECT_EQ (playback.getPlayingRow(), Playback::nothingPlaying);

        // The auto-recording case ends here, since its generation is not expected to return with
        // the host.
        if (! c.comesBackWithTheNextHostStart)
            continue;

        // Position 0 is a bar line, so a start that waits for one is due within the next block.
        host.setPpqPosition (0.0);
        host.setPlaying (true);
        rig.driver.processBlock();
        playback.followProcessor (false);

        EXPECT_TRUE (enginePlays (rig.processor));
        EXPECT_TRUE (rig.row (1).isPlayingHere());
        EXPECT_EQ (pulsingRows (rig), std::vector<int> { 1 });
    }
}

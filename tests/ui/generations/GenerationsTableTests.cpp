/*
 * Checks the generations table from its plain timing and naming rules up to clicks that end in
 * sound. The first tests call static helpers with hand-built clips; later ones mostly use a
 * TableRig, which holds a processor, a block driver and the table. The usual path is to add
 * generations, click a row cell, run audio blocks, then compare the engine, the playback marker
 * and the look of the row. A click can show on the row before the engine has run, so engine checks
 * come after a block. Removals leave a rebuild pending, which flushPendingRebuild carries out
 * before rows are read again.
 */
#include "GenerationsTableTestSupport.h"
#include "core/engines/GenerationTiming.h"
#include "core/processor/ReceiverTap.h"
#include "ui/generations/ReceiverChips.h"
#include "ui/generations/ReceiverNaming.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using Row = GenerationRowComponent;

namespace
{
// Reads the engine's own flag rather than the table's marker. The two differ while a synced start
// waits for the bar line, and in live mode, where clips run without this engine playing.
bool enginePlays (OrvantisAudioProcessor& p) { return p.getGenerationEngine().isPlaying.load(); }
} // namespace

//==============================================================================
TEST (GenerationTiming, LoopLengthIsTheLoopRegionWhenSetElseTheClipInWholeBars)
{
    // At 120 BPM a bar of four beats lasts 2.0 s, and the last event falls exactly on that line.
    // An exact fit has to stay one bar and not round up to two.
    auto generation = makeRowGeneration ("a");  // last event at 2.0 s: one bar at 120 BPM
    EXPECT_DOUBLE_EQ (GenerationTiming::loopLengthSeconds (generation), 2.0);

    // 4.5 beats at 0.5 s each end at 2.25 s, or 1.125 bars, so the length goes up to the next
    // whole bar: 2 x 2.0 s = 4.0 s.
    generation.midi = makeBuffer ({ { 60, 0.0, 4.5 } });  // ends at 2.25 s
    EXPECT_DOUBLE_EQ (GenerationTiming::loopLengthSeconds (generation), 4.0) << "rounded up to two bars";

    // The clip still ends at 2.25 s, so 0.75 can only come from the region, 1.75 - 1.0. A set
    // region wins over the clip and is not rounded to bars.
    generation.loopStartTime = 1.0;
    generation.loopEndTime = 1.75;
    EXPECT_DOUBLE_EQ (GenerationTiming::loopLengthSeconds (generation), 0.75) << "end minus start, not the end";

    // Start and end both at 0 mean that no region is set, which sends the calculation back to the
    // clip. With no events in it, the length is still one bar and not 0.
    generation.midi.clear();
    generation.loopStartTime = generation.loopEndTime = 0.0;
    EXPECT_DOUBLE_EQ (GenerationTiming::loopLengthSeconds (generation), 2.0) << "an empty clip is one bar";

    // A beat lasts 60 / tempo seconds, so a tempo of 0 needs a fallback. 120 gives 4 x 0.5 s = 2.0
    // s.
    generation.generationTempo = 0.0;
    EXPECT_DOUBLE_EQ (GenerationTiming::barSeconds (generation), 2.0) << "a tempo of 0 reads as 120";
}

TEST (GenerationTiming, EffectiveSampleRateFallsBackToTheProcessorsThen44100)
{
    auto generation = makeRowGeneration ("a");
    // Both rates are usable and different here, so the result shows that the generation's own rate
    // wins over the processor's.
    generation.sampleRateHz = 48000.0;
    EXPECT_DOUBLE_EQ (GenerationTiming::effectiveSampleRate (generation, 96000.0), 48000.0);
    generation.sampleRateHz = 0.0;
    EXPECT_DOUBLE_EQ (GenerationTiming::effectiveSampleRate (generation, 96000.0), 96000.0);
    EXPECT_DOUBLE_EQ (GenerationTiming::effectiveSampleRate (generation, 0.0), 44100.0);
    // NaN compares false with everything, so a check such as "rate <= 0" would let it through. The
    // negative processor rate must be refused as well, which leaves 44100.
    generation.sampleRateHz = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ (GenerationTiming::effectiveSampleRate (generation, -5.0), 44100.0);
}

TEST (GenerationTiming, LoopRegionMidiStartsAtZeroAndClosesHeldNotes)
{
    auto generation = makeRowGeneration ("a");  // notes at 0, 0.5, 1.0, 1.5 s, 0.5 s each
    // The region cuts through the material on both sides: it leaves out the note at 0 and the one
    // at 1.5 s, and ends in the middle of the note that starts at 1.0 s.
    generation.loopStartTime = 0.5;
    generation.loopEndTime = 1.25;

    const auto region = GenerationTiming::loopRegionMidi (generation);
    std::vector<std::pair<int, bool>> events;
    for (const auto metadata : region)
        events.emplace_back (metadata.samplePosition, metadata.getMessage().isNoteOn());

    // Positions are samples at 44100 Hz counted from the region start: (1.0 - 0.5) x 44100 =
    // 22050. The last note would end at 1.5 s but is closed at the region end, (1.25 - 0.5) x
    // 44100 = 33075. At 22050 the note-off comes before the note-on, so a repeated pitch is not
    // cut off by its own predecessor.
    const std::vector<std::pair<int, bool>> expected { { 0, true }, { 22050, false }, { 22050, true }, { 33075, false } };
    EXPECT_EQ (events, expected);
}

//==============================================================================
TEST (ReceiverNaming, OneCaseInsensitiveRuleForGenericNames)
{
    // A name is generic when, after trimming, it is empty, or is "receiver" in any case, alone or
    // followed by one space and one or two digits. Three digits, a second space or a trailing
    // letter make it a name that somebody chose.
    struct Case { const char* name; bool generic; };
    for (const auto& c : { Case { "Receiver 7", true }, Case { "Receiver 12", true }, Case { "receiver 3", true },
                           Case { "RECEIVER", true }, Case { "  Receiver 2  ", true }, Case { "   ", true },
                           Case { "Receiver 123", false }, Case { "Receivers", false }, Case { "Receiver  7", false },
                           Case { "Receiver 7a", false }, Case { "Bass", false } })
        EXPECT_EQ (ReceiverNaming::isGenericReceiverName (c.name), c.generic) << "'" << c.name << "'";
}

TEST (ReceiverNaming, NamesFromSharedMemoryAreBoundedAndStrippedOfControlCharacters)
{
    // The escape and newline characters go, but the printable "[31m" stays: characters are
    // filtered one by one, and terminal sequences are not parsed.
    EXPECT_EQ (ReceiverNaming::displayName ("Ba\x1b[31mss\n"), "Ba[31mss");
    // The 80-character inputs are longer than either limit, so these lengths are the limits
    // themselves: 31 characters for a name and 39 for a uuid.
    EXPECT_EQ (ReceiverNaming::displayName (juce::String::repeatedString ("x", 80)).length(), 31);
    EXPECT_EQ (ReceiverNaming::displayUuid (juce::String::repeatedString ("a", 80)).length(), 39);
    // The label is the first two letters in upper case. The control character is dropped first, or
    // it would take one of the two places.
    EXPECT_EQ (ReceiverChips::getChipLabel ("\x07Lead Synth", 2), "LE");
    // Leading digits are skipped when letters follow, so "808 Kick" gives "KI"; with no letters at
    // all, the first two digits serve instead.
    EXPECT_EQ (ReceiverChips::getChipLabel ("808 Kick", 1), "KI");
    EXPECT_EQ (ReceiverChips::getChipLabel ("808", 1), "80");
    // A generic name shows the slot passed in, 4, and not the 12 in its text. Slot 0 is the
    // master, whatever the name says.
    EXPECT_EQ (ReceiverChips::getChipLabel ("receiver 12", 4), "4");
    EXPECT_EQ (ReceiverChips::getChipLabel ("anything", 0), "MA");
}

//==============================================================================
TEST (GenerationsTable, BuildsOnePooledRowPerGenerationWithoutFlashingTheFirstOnes)
{
    // The generations go in before the table exists, so the table meets them in its first build.
    // That is the case in which rows must not flash.
    OrvantisAudioProcessor processor;
    for (int i = 0; i < 3; ++i)
        processor.getGenerationManager().addGeneration (makeRowGeneration ("Old " + juce::String (i)));

    GenerationsTable table (processor.getGenerationManager(), processor);
    table.setSize (700, 600);
    ASSERT_EQ (table.getNumRows(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // A row points straight into the manager's array instead of holding a copy, so rows have
        // to be unbound or rebound whenever that array changes.
        EXPECT_EQ (table.getRow (i)->getGeneration(), &processor.getGenerationManager().getGenerations().getReference (i));
        EXPECT_EQ (table.getRow (i)->getFlashAlpha(), 0.0f);
        EXPECT_EQ (table.getRow (i)->getBounds(), juce::Rectangle<int> (0, 45 * i, 700, 45));
    }

    // Keeping the component's address lets the check after the add tell a rebound row from a newly
    // created one that looks the same.
    auto* firstRow = table.getRow (0);
    processor.getGenerationManager().addGeneration (makeRowGeneration ("New"));
    ASSERT_EQ (table.getNumRows(), 4);
    EXPECT_EQ (table.getRow (0), firstRow) << "rows are rebound, not rebuilt";
    EXPECT_EQ (table.getRow (3)->getFlashAlpha(), 1.0f) << "a generation added later flashes";
    EXPECT_EQ (table.getRow (0)->getFlashAlpha(), 0.0f);
}

TEST (GenerationsTable, FavouritesFilterShowsOnlyFavouritesAndEmptiesThePool)
{
    TableRig rig;
    rig.addGenerations (3);
    // None of the three is a favourite yet, so the filter leaves nothing to show. The content
    // keeps a height of 1 rather than 0.
    rig.table->setShowFavoritesOnly (true);
    EXPECT_EQ (rig.table->getNumRows(), 0);
    EXPECT_EQ (rig.table->getContent().getHeight(), 1);

    // With the filter on, the toggle itself brings the row in. Row 0 now shows generation 1, so a
    // row index and a generation index must not be mixed up.
    rig.manager().toggleFavorite (rig.manager().getGenerations()[1].id);
    ASSERT_EQ (rig.table->getNumRows(), 1);
    EXPECT_EQ (rig.row (0).getGenerationId(), rig.manager().getGenerations()[1].id);

    // Clears whatever flash this row may carry, so that a nonzero alpha found below could only
    // come from switching the filter off.
    rig.row (0).clearFlash();
    rig.table->setShowFavoritesOnly (false);
    EXPECT_EQ (rig.table->getNumRows(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rig.row (i).getFlashAlpha(), 0.0f) << "rows coming back into view are not new";
}

TEST (GenerationsTable, ABatchRemovalAndItsUndoRebuildOnce)
{
    TableRig rig;
    rig.addGenerations (200);
    ASSERT_EQ (rig.table->getNumRows(), 200);

    // The ids are copied out before the removal because the list they come from is about to be
    // emptied; they also serve to check the order after the undo.
    juce::StringArray ids;
    for (const auto& g : rig.manager().getGenerations())
        ids.add (g.id);
    rig.manager().removeGenerationsUndoable (ids);

    // The 200 removal calls only unbind the rows (no pointer into the list survives) and ask for
    // one rebuild.
    EXPECT_TRUE (rig.table->isRebuildPending());
    // The row components are still there but unbound. Code that runs before the rebuild must
    // therefore expect getGeneration() to be null.
    EXPECT_EQ (rig.table->getNumRows(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (rig.row (i).getGeneration(), nullptr);

    rig.table->flushPendingRebuild();
    EXPECT_FALSE (rig.table->isRebuildPending());
    EXPECT_EQ (rig.table->getNumRows(), 0);

    // Unlike the removal, the undo leaves no rebuild pending: the 200 rows are back as soon as it
    // returns. The id in the last row shows that the order was restored too.
    ASSERT_TRUE (rig.manager().getUndoManager().undo());
    ASSERT_EQ (rig.table->getNumRows(), 200);
    EXPECT_FALSE (rig.table->isRebuildPending());
    EXPECT_EQ (rig.row (199).getGenerationId(), ids[199]);
}

TEST (GenerationsTable, TickedGenerationsIgnoreTheFavouritesFilter)
{
    TableRig rig;
    rig.addGenerations (3);
    // Rows 0 and 2 are ticked and 1 is left out, so the result can be told apart from a list of
    // everything or of the first two.
    rig.clickCell (0, &Row::getSelectArea);
    rig.clickCell (2, &Row::getSelectArea);
    EXPECT_TRUE (rig.row (0).isSelectedForPlay());
    // The tick is stored in the manager's generation as well as shown on the row, which is how it
    // outlasts a row that gets filtered out.
    EXPECT_TRUE (rig.manager().getGenerations()[0].isSelectedForPlay);

    // The filter now shows generation 0 and hides generation 2, yet both ids are expected: hiding
    // a ticked generation does not untick it.
    rig.manager().toggleFavorite (rig.manager().getGenerations()[0].id);
    rig.table->setShowFavoritesOnly (true);
    EXPECT_EQ (rig.table->getTickedGenerationIds(),
               juce::StringArray (rig.manager().getGenerations()[0].id, rig.manager().getGenerations()[2].id));
}

TEST (GenerationsTable, ExpandingARowScrollsItIntoViewAndCollapsingDoesNot)
{
    TableRig rig;
    rig.addGenerations (30);
    auto& viewport = rig.table->getViewport();

    // An expanded row is 245 high, the 45 of a collapsed row plus 200 for the details. Row 1 is in
    // view already, so nothing scrolls.
    rig.table->toggleExpandedRow (1);
    EXPECT_EQ (viewport.getViewPositionY(), 0) << "fully visible";
    EXPECT_EQ (rig.row (1).getHeight(), 245);
    EXPECT_TRUE (rig.row (1).getPianoRoll().isVisible());

    // Row 1 is still expanded, since several rows can be open at once, and adds its 200 to the
    // tops of the rows below: 45 * 15 + 200 = 875.
    rig.table->toggleExpandedRow (15);  // top at 45 * 15 + 200
    EXPECT_EQ (viewport.getViewPositionY(), rig.row (15).getY());
    rig.table->toggleExpandedRow (15);
    EXPECT_EQ (viewport.getViewPositionY(), 875) << "collapsing never scrolls";

    // The view is still at 875 from the step before, so row 0 lies wholly above it and has to be
    // brought down into view.
    rig.table->toggleExpandedRow (0);
    EXPECT_EQ (viewport.getViewPositionY(), 0) << "a row above the view scrolls to its top";
}

//==============================================================================
// The play control: how a click sounds, and how the row looks, for each processor state.
TEST (GenerationRow, PlayArmAndLiveStates)
{
    enum class Click { play, body };
    // One processor state, one click on row 1 and the expected outcome. In playingRow, 0 stands
    // for "the clicked row" and is turned into index 1 below; -1 means nothing plays and -3 is the
    // marker once a live clip has started.
    struct Case
    {
        const char* name;
        bool dawSync, hostPlaying, liveMode;
        Click click;
        bool playsAfterOneBlock;
        int playingRow;
        bool showsPlaying, armed;
        int liveClips;
    };

    // The case with the host mid-bar is the one where look and sound part: the row shows playing
    // while the engine still waits. In live mode a play click starts a clip but arms nothing, and
    // a click on the row body does nothing.
    const Case cases[] {
        { "play, DAW sync off", false, false, false, Click::play, true, 0, true, true, 0 },
        { "play, DAW sync off, host playing", false, true, false, Click::play, true, 0, true, true, 0 },
        { "play, DAW sync on, host stopped", true, false, false, Click::play, true, 0, true, true, 0 },
        { "play, DAW sync on, host mid-bar", true, true, false, Click::play, false, 0, true, true, 0 },
        { "row body, nothing playing", false, false, false, Click::body, false, -1, false, true, 0 },
        { "play in live mode", false, false, true, Click::play, false, -3, true, false, 1 },
        { "row body in live mode", false, false, true, Click::body, false, -1, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TableRig rig;
        rig.addGenerations (2);
        rig.processor.setSyncToDawEnabled (c.dawSync);
        rig.processor.setLiveModeEnabled (c.liveMode);
        rig.driver.playHead().setPlaying (c.hostPlaying);
        // Position 1.0 lies one quarter note in, away from a bar line, so a synced start cannot
        // happen in the next block. The block run here lets the processor take in the host state
        // before the click.
        rig.driver.playHead().setPpqPosition (1.0);
        rig.driver.processBlock();

        int started = 0;
        rig.table->getPlayback().onPlaybackStarted = [&] { ++started; };

        // The point (500, 20) lies on the row but outside its cells, so it counts as a click on
        // the body.
        if (c.click == Click::play)
            rig.clickCell (1, &Row::getPlayArea);
        else
            clickAt (rig.row (1), { 500, 20 });

        rig.driver.processBlock();
        const auto id = rig.manager().getGenerations()[1].id;

        EXPECT_EQ (enginePlays (rig.processor), c.playsAfterOneBlock);
        if (c.playsAfterOneBlock)
        {
            EXPECT_EQ (rig.processor.getPlayingGenerationId(), id);
        }
        // Row 1 is the clicked one, so a marker that wrongly stayed at a default of 0 would be
        // noticed.
        EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), c.playingRow == 0 ? 1 : c.playingRow);
        EXPECT_EQ (rig.row (1).isPlayingHere(), c.showsPlaying);
        EXPECT_EQ (rig.row (1).isPulsing(), c.showsPlaying);
        EXPECT_EQ (rig.processor.getArmedGenerationId() == id, c.armed);
        EXPECT_EQ (rig.processor.getNumLiveClips(), c.liveClips);
        // The callback reports the accepted play click and not the first sound: it is expected
        // once even in the case where the engine still waits for the bar line.
        EXPECT_EQ (started, c.click == Click::play ? 1 : 0);
    }
}

TEST (GenerationRow, ASecondPlayClickStopsAndAnotherRowTakesOver)
{
    TableRig rig;
    rig.addGenerations (2);
    int stopped = 0;
    rig.table->getPlayback().onPlaybackStopped = [&] { ++stopped; };

    rig.clickCell (0, &Row::getPlayArea);
    rig.driver.processBlock();
    ASSERT_TRUE (enginePlays (rig.processor));

    // Row 1 takes over without a stop in between. The stopped count at the end is 1, so the
    // handover itself reports nothing and only the final click does.
    rig.clickCell (1, &Row::getPlayArea);
    rig.driver.processBlock();
    EXPECT_EQ (rig.processor.getPlayingGenerationId(), rig.manager().getGenerations()[1].id);
    EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), 1);
    EXPECT_FALSE (rig.row (0).isPulsing());

    rig.clickCell (1, &Row::getPlayArea);
    rig.driver.processBlock();
    EXPECT_FALSE (enginePlays (rig.processor));
    EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), -1);
    EXPECT_EQ (stopped, 1);
}

TEST (GenerationRow, LiveClipsReportTheFirstStartAndTheLastStopOnce)
{
    TableRig rig;
    rig.addGenerations (2);
    rig.processor.setLiveModeEnabled (true);
    int started = 0, stopped = 0;
    rig.table->getPlayback().onPlaybackStarted = [&] { ++started; };
    rig.table->getPlayback().onPlaybackStopped = [&] { ++stopped; };

    // Two clips run side by side, but the callbacks describe the table as a whole: the second
    // start and the first stop go unreported because a clip is playing before and after them.
    rig.clickCell (0, &Row::getPlayArea);
    rig.clickCell (1, &Row::getPlayArea);
    EXPECT_EQ (rig.processor.getNumLiveClips(), 2);
    rig.clickCell (0, &Row::getPlayArea);
    EXPECT_EQ (started, 1);
    EXPECT_EQ (stopped, 0);
    // With several clips possible, no row index can be the marker, so a special value stands for
    // live clips and stays until the last one stops.
    EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), GenerationsTable::liveClipsPlaying);
    rig.clickCell (1, &Row::getPlayArea);
    EXPECT_EQ (stopped, 1);
    EXPECT_EQ (rig.processor.getNumLiveClips(), 0);
    EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), -1);
}

TEST (GenerationRow, DeletingAnotherRowLeavesPlaybackAndDeletingThePlayingRowStopsIt)
{
    TableRig rig;
    rig.addGenerations (3);
    // The last row is played, so deleting row 0 shifts its index from 2 to 1. The id is kept
    // because it does not change with the position.
    rig.clickCell (2, &Row::getPlayArea);
    rig.driver.processBlock();
    ASSERT_TRUE (enginePlays (rig.processor));
    const auto playingId = rig.manager().getGenerations()[2].id;

    rig.clickCell (0, &Row::getDeleteArea);
    rig.table->flushPendingRebuild();
    rig.driver.processBlock();
    EXPECT_TRUE (enginePlays (rig.processor)) << "another generation plays on";
    EXPECT_EQ (rig.processor.getPlayingGenerationId(), playingId);
    EXPECT_EQ (rig.manager().getGenerations().size(), 2);

    // The playing row moved up to index 1 and the marker followed it: deleting the row that
    // now sits at the old index would not stop the playback.
    EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), 1);
    EXPECT_TRUE (rig.row (1).isPulsing());
    // A marker left at 2 would not match this row, and the deletion would leave the sound running
    // with no row to stop it from. The armed id has to go too, or it would name a removed
    // generation.
    rig.clickCell (1, &Row::getDeleteArea);
    rig.table->flushPendingRebuild();
    rig.driver.processBlock();
    EXPECT_FALSE (enginePlays (rig.processor));
    EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), -1);
    EXPECT_TRUE (rig.processor.getArmedGenerationId().isEmpty());

    // Each deletion is its own undo step: the count went 3, 2, 1, and one undo brings it back to
    // 2, not 3.
    ASSERT_TRUE (rig.manager().getUndoManager().undo());
    EXPECT_EQ (rig.manager().getGenerations().size(), 2);
    EXPECT_EQ (rig.table->getNumRows(), 2);
}

TEST (GenerationRow, DeletingAWaitingArmedRowDisarmsItOnly)
{
    TableRig rig;
    rig.addGenerations (2);
    // A click on the body arms without starting, so the deletion meets a generation that waits. It
    // is disarmed at once, with no audio block or rebuild needed.
    clickAt (rig.row (1), { 500, 20 });
    ASSERT_EQ (rig.processor.getArmedGenerationId(), rig.manager().getGenerations()[1].id);
    rig.clickCell (1, &Row::getDeleteArea);
    EXPECT_TRUE (rig.processor.getArmedGenerationId().isEmpty());
}

TEST (GenerationRow, FavouriteAndExpandCellsAct)
{
    TableRig rig;
    rig.addGenerations (2);
    rig.clickCell (1, &Row::getFavoriteArea);
    // The flag is checked in the manager and on the row, since a toggle that reached just one of
    // them would leave the two out of step.
    EXPECT_TRUE (rig.manager().getGenerations()[1].isFavorite);
    EXPECT_TRUE (rig.row (1).isFavorite());
    rig.clickCell (0, &Row::getExpandArea);
    EXPECT_TRUE (rig.table->isRowExpanded (0));
    EXPECT_TRUE (rig.row (0).isExpanded());
}

TEST (GenerationRow, TooltipsFollowTheCells)
{
    TableRig rig;
    rig.addGenerations (1);
    auto& row = rig.row (0);
    // The tooltip depends on the cell last hovered, so the mouse has to move before the text is
    // read. The same move sets the delete highlight, which must go off again when the pointer
    // leaves that cell.
    const auto tipAt = [&] (juce::Point<int> p) { row.mouseMove (mouseAt (row, p, {})); return row.getTooltip(); };

    EXPECT_EQ (tipAt (row.getExpandArea().getCentre()), "Click to show details");
    EXPECT_EQ (tipAt (row.getPlayArea().getCentre()), "Play this generation");
    EXPECT_EQ (tipAt (row.getDragArea().getCentre()), "Drag file into DAW");
    EXPECT_EQ (tipAt (row.getDeleteArea().getCentre()), "Delete this generation. Press Cmd/Ctrl+Z to undo.");
    EXPECT_TRUE (row.isDeleteHovered());
    EXPECT_EQ (tipAt (row.getFavoriteArea().getCentre()), "Toggle favorite");
    EXPECT_FALSE (row.isDeleteHovered());
    EXPECT_EQ (tipAt ({ 600, 20 }), "");

    // The play cell's text follows the playback state: it changes after the click without an audio
    // block being run.
    rig.clickCell (0, &Row::getPlayArea);
    EXPECT_EQ (tipAt (rig.row (0).getPlayArea().getCentre()), "Stop playback");
}

TEST (GenerationRow, RegenerateIsHiddenWhereThereIsNothingToRegenerate)
{
    TableRig rig;
    // The first three each lack something to regenerate from in their own way: the type
    // "Original", an empty second argument, and the type "from-scratch". The plain one is the
    // control that proves the button can show at all.
    auto original = makeRowGeneration ("orig");
    original.transformationType = "Original";
    auto llm = makeRowGeneration ("llm", "");
    auto scratch = makeRowGeneration ("scratch", "melody-from-scratch");
    scratch.transformationType = "from-scratch";
    auto plain = makeRowGeneration ("plain");
    rig.manager().addGenerations ({ original, llm, scratch, plain });
    for (int i = 0; i < 4; ++i)
        rig.table->toggleExpandedRow (i);

    EXPECT_FALSE (rig.row (0).getRegenerateButton().isVisible());
    EXPECT_FALSE (rig.row (1).getRegenerateButton().isVisible());
    EXPECT_FALSE (rig.row (2).getRegenerateButton().isVisible());
    EXPECT_TRUE (rig.row (3).getRegenerateButton().isVisible());
    EXPECT_TRUE (rig.row (3).getDuplicateButton().isVisible());
}

TEST (GenerationRow, ClipLengthIsTheLastEventInWholeBarsOrTheLoopEnd)
{
    TableRig rig;
    // Clip a has no region, so 2.25 s of notes become two bars, 4.0 s. Clip b has a region that
    // ends after its notes, and the roll reaches to that end, 6.0 s, without rounding to bars.
    auto a = makeRowGeneration ("a");
    a.midi = makeBuffer ({ { 60, 0.0, 4.5 } });
    auto b = makeRowGeneration ("b");
    b.loopStartTime = 0.5;
    b.loopEndTime = 6.0;
    rig.manager().addGenerations ({ a, b });

    EXPECT_DOUBLE_EQ (rig.row (0).getPianoRoll().getModel().getLengthSeconds(), 4.0);
    EXPECT_DOUBLE_EQ (rig.row (1).getPianoRoll().getModel().getLengthSeconds(), 6.0);
    EXPECT_DOUBLE_EQ (rig.row (1).getPianoRoll().getModel().getLoopStart(), 0.5);
    // Two lengths must be kept apart: the roll runs from 0 to the loop end, 6.0 s, while the loop
    // lasts 6.0 - 0.5 = 5.5 s.
    EXPECT_DOUBLE_EQ (rig.row (1).getLoopLengthSeconds(), 5.5);
}

TEST (GenerationRow, ASecondClickCancelsAPendingSyncedStartButKeepsTheGenerationArmed)
{
    TableRig rig;
    rig.addGenerations (1);
    rig.processor.setSyncToDawEnabled (true);
    rig.driver.playHead().setPlaying (true);
    rig.driver.playHead().setPpqPosition (1.0);
    rig.driver.processBlock();

    // With sync on and the host mid-bar, this click leaves a start pending. That is the state the
    // second click has to cancel, hence the ASSERT that the engine is still silent.
    rig.clickCell (0, &Row::getPlayArea);
    rig.driver.processBlock();
    ASSERT_FALSE (enginePlays (rig.processor));
    EXPECT_TRUE (rig.row (0).isPlayingHere()) << "the playing look while the start waits";

    rig.clickCell (0, &Row::getPlayArea);
    rig.driver.run (200);  // past the bar line
    EXPECT_FALSE (enginePlays (rig.processor));
    // Cancelling withdraws the pending start and clears the marker but keeps the choice of
    // generation, so it differs from deleting the row, which disarms it.
    EXPECT_EQ (rig.processor.getArmedGenerationId(), rig.manager().getGenerations()[0].id);
    EXPECT_EQ (rig.table->getPlayback().getPlayingRow(), -1);
}

TEST (GenerationRow, DirectPlayToAReceiverReachesItsRingThroughTheAudioThread)
{
    // The tap registers a receiver before the table exists, and being declared first it also
    // outlives the rig. A negative slot would mean that registration failed and the rest could
    // prove nothing.
    ReceiverTap tap ("Bass");
    ASSERT_GE (tap.slot(), 0);
    TableRig rig;
    rig.addGenerations (1);
    rig.table->setReceiverMode (true);
    const auto uuid = rig.table->registry.getReceivers()[0].uuid;
    // Calling the callback directly skips the chips' own click handling, so only the table hears
    // of the choice. The chips show it after rebuildRows binds the row again.
    rig.row (0).getReceiverChips().onSelectionChanged (uuid);
    EXPECT_EQ (rig.row (0).getReceiverChips().selectedUuid, juce::String());  // the chips follow at the next bind
    rig.table->rebuildRows (false);
    EXPECT_EQ (rig.row (0).getReceiverChips().selectedUuid, uuid);

    // The click only leaves a request. The target slot stays -1 until a block runs, which keeps
    // the ring's writes on the audio thread.
    rig.clickCell (0, &Row::getPlayArea);
    EXPECT_EQ (rig.processor.getGenerationTargetSlot(), -1) << "nothing is written before the audio thread starts it";
    rig.driver.run (8);
    EXPECT_EQ (rig.processor.getGenerationTargetSlot(), tap.slot());

    const auto received = tap.drain();
    // The ring is drained after the blocks have run, and one note-on is enough to prove the route;
    // an exact count would tie the test to how far eight blocks reach into the clip.
    const auto noteOns = std::count_if (received.begin(), received.end(), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    EXPECT_GE (noteOns, 1);
}

TEST (GenerationsTable, RowsThatOnlyMoveUpAfterADeletionDoNotFlash)
{
    TableRig rig;
    rig.addGenerations (3);
    // The rows may still flash from being added, so this resets them. After the deletion a nonzero
    // alpha would mean that moving up was taken for being new.
    for (int i = 0; i < 3; ++i)
        rig.row (i).clearFlash();

    rig.clickCell (0, &Row::getDeleteArea);
    rig.table->flushPendingRebuild();
    ASSERT_EQ (rig.table->getNumRows(), 2);
    EXPECT_EQ (rig.row (0).getFlashAlpha(), 0.0f);
    EXPECT_EQ (rig.row (1).getFlashAlpha(), 0.0f);

    // The undo puts the removed generation back at index 0 and pushes another down to index 1.
    // Just the first flashes, so newness goes by the generation and not by the row index.
    ASSERT_TRUE (rig.manager().getUndoManager().undo());
    EXPECT_EQ (rig.row (0).getFlashAlpha(), 1.0f) << "the restored generation flashes";
    EXPECT_EQ (rig.row (1).getFlashAlpha(), 0.0f);
}

TEST (GenerationRow, ADragFromTheGripHandsTheLoopOverOnceAndAClickThereDoesNotArm)
{
    TableRig rig;
    auto g = makeRowGeneration ("drag");
    // The region from 0.5 to 1.0 s holds exactly one of the four notes, so a handover of the whole
    // clip would show up as more than two events.
    g.loopStartTime = 0.5;
    g.loopEndTime = 1.0;
    rig.manager().addGeneration (g);
    auto& row = rig.row (0);
    row.updateCollapsedBounds (row.getWidth());

    int drags = 0;
    // Starts at -1 so that a callback that never ran can be told from one that received an empty
    // buffer.
    int events = -1;
    rig.table->onRowMidiDrag = [&] (const Generation& dragged, const juce::MidiBuffer& loop)
    {
        ++drags;
        events = loop.getNumEvents();
        EXPECT_EQ (dragged.id, g.id);
    };

    const auto grip = row.getDragArea().getCentre();
    // Builds a drag event whose press position stays at the grip while the pointer is dx pixels
    // away, marked as a real drag. Without the fixed press position, the distance from the start
    // could not be measured.
    const auto dragTo = [&] (int dx)
    {
        auto e = mouseAt (row, grip + juce::Point<int> (dx, 0)).withNewPosition (grip.toFloat() + juce::Point<float> ((float) dx, 0.0f));
        return juce::MouseEvent (e.source, e.position, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY,
                                 e.eventComponent, e.originalComponent, e.eventTime, grip.toFloat(), e.mouseDownTime, 1, true);
    };

    // 4 pixels are too few, 8 start the drag, and 20 belong to the same press, so they must not
    // start a second one.
    row.mouseDown (mouseAt (row, grip));
    row.mouseDrag (dragTo (4));
    EXPECT_EQ (drags, 0) << "less than 6 pixels";
    row.mouseDrag (dragTo (8));
    row.mouseDrag (dragTo (20));
    EXPECT_EQ (drags, 1) << "one drag per press";
    EXPECT_EQ (events, 2) << "the one note in the loop region";

    clickAt (row, grip);
    EXPECT_TRUE (rig.processor.getArmedGenerationId().isEmpty());
}

TEST (GenerationRow, DeletingThePlayingRowWithPlusMasterStopsTheMasterPhraseToo)
{
    TableRig rig;
    rig.addGenerations (2);
    // Plays a master phrase alongside the generation. Both engines are checked as running first,
    // or finding them stopped later would prove nothing.
    rig.processor.setPlayBothEnabled (true);
    rig.processor.requestAlignedPlayback (makeBuffer ({ { 48, 0.0, 2.0 } }), 2.0);
    rig.clickCell (0, &Row::getPlayArea);
    rig.driver.run (2);
    ASSERT_TRUE (rig.processor.getMasterEngine().isPlaying.load());
    ASSERT_TRUE (enginePlays (rig.processor));

    // The counter is attached after the start, so it sees just the deletion. Two engines stop, but
    // that is reported as one stop.
    int stopped = 0;
    rig.table->getPlayback().onPlaybackStopped = [&] { ++stopped; };
    rig.clickCell (0, &Row::getDeleteArea);
    rig.driver.run (2);
    EXPECT_FALSE (rig.processor.getMasterEngine().isPlaying.load());
    EXPECT_FALSE (enginePlays (rig.processor));
    EXPECT_EQ (stopped, 1);
}

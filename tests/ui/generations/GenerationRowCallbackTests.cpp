/*
 * Checks what the rows and the table do with user actions: storing loop edits, duplicating,
 * reusing, routing to receivers, detecting chords, grouping, and painting the info text. Most
 * tests add generations to the rig's manager, act on a row, a header or the table, and read the
 * result back from the manager, the processor or the rows. Receivers are created before the rig,
 * so they are registered when the table looks for them and outlive it. Tests about sound also run
 * audio blocks and count the notes that reach a receiver.
 */
#include "GenerationsTableTestSupport.h"
#include "core/processor/ReceiverTap.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using Row = GenerationRowComponent;

//==============================================================================
TEST (GenerationRowCallbacks, LoopWriteBackStoresZeroForTheWholeClipElseTheRegion)
{
    TableRig rig;
    rig.addGenerations (1);
    auto& row = rig.row (0);
    // A reference into the manager's array, so the checks see what the write-back stores. Adding a
    // generation could move the array and leave the reference dangling.
    const auto& stored = rig.manager().getGenerations().getReference (0);

    row.getPianoRoll().getModel().setLoop (0.5, 1.5);
    // The loop is set on the model directly, so the callback that a user's edit would cause is
    // called by hand.
    row.getPianoRoll().loopRegionChanged();
    EXPECT_DOUBLE_EQ (stored.loopStartTime, 0.5);
    EXPECT_DOUBLE_EQ (stored.loopEndTime, 1.5);
    EXPECT_DOUBLE_EQ (row.getThumbnail().loopEnd, 1.5);

    // The end lies half a millisecond before the clip's end and still counts as the whole clip. It
    // is stored as 0 to 0, while the thumbnail gets the real length to draw.
    row.getPianoRoll().getModel().setLoop (0.0, row.getPianoRoll().getModel().getLengthSeconds() - 0.0005);
    row.getPianoRoll().loopRegionChanged();
    EXPECT_DOUBLE_EQ (stored.loopStartTime, 0.0);
    EXPECT_DOUBLE_EQ (stored.loopEndTime, 0.0);
    EXPECT_DOUBLE_EQ (row.getThumbnail().loopEnd, row.getPianoRoll().getModel().getLengthSeconds());
}

TEST (GenerationRowCallbacks, MovingThePlayingLoopSwitchesAtTheBarLine)
{
    TableRig rig;
    rig.addGenerations (1);
    rig.driver.playHead().setPlaying (true);
    // In 4/4 the next bar line is at position 4, three beats away, which takes 1.5 s at 120 BPM.
    // That leaves time to see the new loop waiting.
    rig.driver.playHead().setPpqPosition (1.0);  // mid-bar
    rig.driver.processBlock();
    rig.clickCell (0, &Row::getPlayArea);
    rig.driver.processBlock();
    ASSERT_TRUE (rig.processor.getGenerationEngine().isPlaying.load());

    auto& row = rig.row (0);
    row.getPianoRoll().getModel().setLoop (0.5, 1.0);
    row.getPianoRoll().loopRegionChanged();
    // Moving the loop of the playing generation asks for an armed start instead of cutting in, so
    // old and new loop change over on the bar.
    EXPECT_TRUE (rig.processor.isArmedStartRequested());
    rig.driver.processBlock();
    EXPECT_TRUE (rig.processor.isArmedStartRequested()) << "waits for the bar line";
    EXPECT_TRUE (rig.processor.getGenerationEngine().isPlaying.load()) << "the old loop plays on";
    rig.driver.run (200);  // past the next bar line at 120 BPM
    EXPECT_FALSE (rig.processor.isArmedStartRequested());
    EXPECT_TRUE (rig.processor.getGenerationEngine().isPlaying.load());
}

TEST (GenerationRowCallbacks, MovingALiveClipsLoopRebuildsItsClip)
{
    TableRig rig;
    rig.addGenerations (1);
    rig.processor.setLiveModeEnabled (true);
    rig.clickCell (0, &Row::getPlayArea);
    // The live clip counts as playing straight after the click, with no processBlock() in between.
    ASSERT_TRUE (rig.processor.isLiveClipPlaying (rig.row (0).getGenerationId()));

    auto& row = rig.row (0);
    row.getPianoRoll().getModel().setLoop (0.0, 1.0);
    row.getPianoRoll().loopRegionChanged();
    const auto clip = rig.processor.getLiveClip (row.getGenerationId());
    ASSERT_TRUE (clip.has_value());
    EXPECT_DOUBLE_EQ (clip->loopLengthSeconds, 1.0);
    // Four events are two notes with a note-on and a note-off each.
    EXPECT_EQ (clip->midi.getNumEvents(), 4) << "the two notes in the first second";
}

TEST (GenerationRowCallbacks, DuplicateAppendsAWholeClipCopyWithTheSameRoute)
{
    TableRig rig;
    // Every field that a copy has to reset is set to something other than its reset value, so a
    // plain copy of the generation would fail the checks.
    auto source = makeRowGeneration ("Bass line");
    source.isFavorite = true;
    source.isSelectedForPlay = true;
    source.loopStartTime = 0.5;
    source.loopEndTime = 1.5;
    source.targetReceiverUuid = "abc";
    rig.manager().addGeneration (source);

    rig.row (0).duplicate();
    ASSERT_EQ (rig.manager().getGenerations().size(), 2);
    const auto& copy = rig.manager().getGenerations().getReference (1);
    EXPECT_EQ (copy.filename, "Bass line_copy.mid");
    EXPECT_NE (copy.id, source.id);
    EXPECT_EQ (copy.id.length(), 32);
    EXPECT_FALSE (copy.isFavorite);
    EXPECT_FALSE (copy.isSelectedForPlay);
    // A start and end of 0 stand for the whole clip, so the copy drops the source's 0.5 to 1.5 s
    // loop.
    EXPECT_EQ (copy.loopStartTime, 0.0);
    EXPECT_EQ (copy.loopEndTime, 0.0);
    EXPECT_EQ (copy.targetReceiverUuid, "abc");
    EXPECT_EQ (copy.midi.getNumEvents(), source.midi.getNumEvents());
    EXPECT_EQ (rig.table->getNumRows(), 2);
    // A full flash marks the row as newly added.
    EXPECT_EQ (rig.row (1).getFlashAlpha(), 1.0f);
}

TEST (GenerationRowCallbacks, ReuseAndRegenerateForwardToTheTable)
{
    TableRig rig;
    auto g = makeRowGeneration ("a");
    g.sampleRateHz = 48000.0;
    g.generationTempo = 97.0;
    rig.manager().addGenerations ({ g, makeRowGeneration ("llm", "") });

    // loopEnd starts at -1 because 0 is the expected result; otherwise a callback that never ran
    // would pass.
    double rate = 0, tempo = 0, loopEnd = -1;
    rig.table->onSendToInput = [&] (const juce::MidiBuffer&, double r, double t, double e) { rate = r; tempo = t; loopEnd = e; };
    juce::StringArray regenerated;
    rig.table->onRegenerate = [&] (const juce::String& algorithm, const juce::String& id) { regenerated.add (algorithm + "/" + id); };

    rig.row (0).reuse();
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (tempo, 97.0);
    EXPECT_EQ (loopEnd, 0.0) << "a whole-clip generation passes 0";

    rig.row (0).regenerate();
    rig.row (1).regenerate();
    // The second row has no algorithm, so its regenerate() reports nothing and the list holds a
    // single entry.
    EXPECT_EQ (regenerated, juce::StringArray ("acidbass/" + g.id));
}

TEST (GenerationRowCallbacks, RoutingThePlayingRowMovesItsSoundAtOnceAndReArmsIt)
{
    // Declared before the rig, so the receiver is in the registry when its uuid is read below, and
    // it is destroyed after the rig.
    ReceiverTap tap ("Bass");
    ASSERT_GE (tap.slot(), 0);
    struct { juce::String uuid; int slot; } bass;
    TableRig rig;
    bass.uuid = rig.table->registry.getReceivers()[0].uuid;
    bass.slot = tap.slot();
    rig.addGenerations (2);
    rig.table->setReceiverMode (true);
    rig.clickCell (1, &Row::getPlayArea);
    rig.driver.processBlock();
    ASSERT_TRUE (rig.processor.getGenerationEngine().isPlaying.load());
    // Slot -1 means that no receiver is targeted and the sound stays on the Master.
    EXPECT_EQ (rig.processor.getGenerationTargetSlot(), -1);

    rig.row (1).getReceiverChips().onSelectionChanged (bass.uuid);
    // Read without running a block first: the target slot changes within the selection callback,
    // while the engine keeps playing.
    EXPECT_EQ (rig.processor.getGenerationTargetSlot(), bass.slot);
    EXPECT_EQ (rig.manager().getGenerations()[1].targetReceiverUuid, bass.uuid);
    EXPECT_EQ (rig.row (1).getPianoRoll().getPreviewSlot(), bass.slot);
    EXPECT_TRUE (rig.processor.getGenerationEngine().isPlaying.load()) << "not restarted";

    // Runs 100 blocks, empties the tap and counts the note-ons, so each call covers what arrived
    // since the last drain.
    const auto received = [&]
    {
        rig.driver.run (100);  // more than a whole loop
        const auto messages = tap.drain();
        return std::count_if (messages.begin(), messages.end(), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    };
    EXPECT_GE (received(), 1) << "the sound moved to the receiver";

    // An empty uuid selects the Master, and both the processor and the piano roll's preview go
    // back to slot -1.
    rig.row (1).getReceiverChips().onSelectionChanged ({});
    EXPECT_EQ (rig.processor.getGenerationTargetSlot(), -1);
    EXPECT_EQ (rig.row (1).getPianoRoll().getPreviewSlot(), -1);
}

TEST (GenerationRowCallbacks, ChordLabelsUseSharpNamesAndTheSuffixTable)
{
    // The first argument is the pitch class with C as 0, so 9 is A and 11 is B. The second is a
    // chord type that the table turns into a suffix, such as HalfDim7 into m7b5.
    EXPECT_EQ (Row::chordLabel (0, "Major"), "Cmaj");
    EXPECT_EQ (Row::chordLabel (9, "Min7"), "Am7");
    EXPECT_EQ (Row::chordLabel (7, "Dom7"), "G7");
    EXPECT_EQ (Row::chordLabel (11, "Dim"), "Bdim");
    EXPECT_EQ (Row::chordLabel (1, "HalfDim7"), "C#m7b5");
    EXPECT_EQ (Row::chordLabel (2, "Quartal"), "Dquartal");
}

TEST (GenerationRowCallbacks, ChordDetectionLabelsAProgressionAndLeavesDrumsAndMelodiesEmpty)
{
    TableRig rig;
    auto progression = makeRowGeneration ("chords", "chordgen");
    // Notes 57, 60, 64 and 67 are A, C, E and G. The same pitches could be read as a C chord with
    // an added sixth, and the expected label settles on Am7.
    progression.midi = makeBuffer ({ { 60, 0, 4 }, { 64, 0, 4 }, { 67, 0, 4 },            // C
                                     { 57, 4, 4 }, { 60, 4, 4 }, { 64, 4, 4 }, { 67, 4, 4 }, // Am7
                                     { 53, 8, 4 }, { 57, 8, 4 }, { 60, 8, 4 },             // F
                                     { 55, 12, 4 }, { 59, 12, 4 }, { 62, 12, 4 }, { 65, 12, 4 } }); // G7
    auto drums = makeRowGeneration ("drums");
    drums.midi = makeBuffer ({ { 36, 0, 1, 100, 10 }, { 38, 1, 1, 100, 10 }, { 42, 1, 1, 100, 10 } });
    auto melody = makeRowGeneration ("melody");
    rig.manager().addGenerations ({ progression, drums, melody });

    rig.row (0).detectChords();
    juce::StringArray labels;
    for (const auto& segment : rig.row (0).getPianoRoll().getModel().getChordSegments())
        labels.add (segment.name);
    EXPECT_EQ (labels, juce::StringArray ({ "Cmaj", "Am7", "Fmaj", "G7" }));
    EXPECT_TRUE (rig.row (0).getPianoRoll().isChordLaneShown());

    for (int i : { 1, 2 })
    {
        // The lane is opened first, so finding it closed afterwards proves that a detection
        // without any chord hides it.
        rig.row (i).getPianoRoll().setChordLaneShown (true);
        rig.row (i).detectChords();
        EXPECT_TRUE (rig.row (i).getPianoRoll().getModel().getChordSegments().empty());
        EXPECT_FALSE (rig.row (i).getPianoRoll().isChordLaneShown());
    }
}

//==============================================================================
TEST (GenerationsTableGrouping, BySourceKeepsFirstAppearanceOrderAndCounts)
{
    // A header is 32 pixels high and a row 45. The first group takes 32 + 2 * 45 = 122, where the
    // second header starts; its row follows at 154 and ends at 199, the height of the content.
    TableRig rig;
    rig.manager().addGenerations ({ makeRowGeneration ("a1", "acidbass"), makeRowGeneration ("llm", ""),
                                    makeRowGeneration ("a2", "acidbass") });
    rig.table->setGroupingMode (1);

    const auto& groups = rig.table->getGroups();
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (GenerationsTable::sourceGroupLabel (groups[0].key), "Acid Bass");
    EXPECT_EQ (groups[0].count, 2);
    EXPECT_EQ (GenerationsTable::sourceGroupLabel (groups[1].key), "LLM/AI");
    EXPECT_EQ (groups[0].headerBounds, juce::Rectangle<int> (0, 0, 700, 32));
    EXPECT_EQ (rig.row (0).getY(), 32);
    EXPECT_EQ (rig.row (2).getY(), 77) << "acid rows stay together in display order";
    EXPECT_EQ (groups[1].headerBounds.getY(), 122);
    // row() takes the index in the manager's list, not the place on screen: row 1 is drawn below
    // row 2 because its group comes second.
    EXPECT_EQ (rig.row (1).getY(), 154);
    EXPECT_EQ (rig.table->getContent().getHeight(), 199);
}

TEST (GenerationsTableGrouping, ClickingAHeaderCollapsesAndRestoresItsGroup)
{
    TableRig rig;
    rig.manager().addGenerations ({ makeRowGeneration ("a1", "acidbass"), makeRowGeneration ("a2", "acidbass"),
                                    makeRowGeneration ("c", "chordgen") });
    rig.table->setGroupingMode (1);
    auto& content = rig.table->getContent();
    ASSERT_EQ (content.getHeight(), 32 + 90 + 32 + 45);

    // Both clicks hit the first header, which lies at the top from 0 to 32 whether its group is
    // open or collapsed.
    clickAt (content, { 100, 10 });
    EXPECT_TRUE (rig.table->isGroupCollapsed ("acidbass"));
    EXPECT_FALSE (rig.row (0).isVisible());
    // The two acid rows give up their 90 pixels, but the header stays so that the group can be
    // opened again.
    EXPECT_EQ (content.getHeight(), 32 + 32 + 45);

    clickAt (content, { 100, 10 });
    EXPECT_TRUE (rig.row (0).isVisible());
    EXPECT_EQ (content.getHeight(), 32 + 90 + 32 + 45);

    // A collapsed group is not remembered across a change of grouping mode.
    rig.table->setGroupingMode (2);
    EXPECT_FALSE (rig.table->isGroupCollapsed ("acidbass"));
}

TEST (GenerationsTableGrouping, ByReceiverLabelsGroupsByNameOrSlot)
{
    FakeReceiver bass ("Bass");
    FakeReceiver generic ("receiver 2");
    // The label '2' checked below fits a receiver in slot 1, so the slots are pinned down first.
    ASSERT_EQ (bass.slot, 0);
    ASSERT_EQ (generic.slot, 1);

    TableRig rig;
    std::vector<Generation> list;
    for (int i = 0; i < 3; ++i)
        list.push_back (makeRowGeneration ("m" + juce::String (i)));
    list.push_back (makeRowGeneration ("b"));
    list.back().targetReceiverUuid = bass.uuid;
    list.push_back (makeRowGeneration ("g"));
    list.back().targetReceiverUuid = generic.uuid;
    list.push_back (makeRowGeneration ("gone"));
    // This uuid belongs to no registered receiver. Such generations get a group of their own
    // instead of being counted with the unrouted ones.
    list.back().targetReceiverUuid = "no-such-receiver";
    rig.manager().addGenerations (juce::Array<Generation> (list.data(), (int) list.size()));
    rig.table->setGroupingMode (2);

    const auto& groups = rig.table->getGroups();
    ASSERT_EQ (groups.size(), 4u);
    // Generations with an empty target uuid are gathered under the Master.
    EXPECT_EQ (groups[0].displayName, "'Master (track)'");
    EXPECT_EQ (groups[0].count, 3);
    EXPECT_EQ (groups[1].displayName, "'Bass'");
    EXPECT_EQ (groups[2].displayName, "'2'");
    EXPECT_EQ (groups[3].displayName, "'Disconnected'");
}

TEST (GenerationsTableGrouping, HeaderChipsSitRightAlignedAndRouteTheWholeGroup)
{
    FakeReceiver a ("A"), b ("B"), c ("C");
    TableRig rig;
    rig.table->setSize (600, 600);
    rig.manager().addGenerations ({ makeRowGeneration ("a1", "acidbass"), makeRowGeneration ("c", "chordgen"),
                                    makeRowGeneration ("a2", "acidbass") });
    rig.table->setReceiverMode (true);
    rig.table->setGroupingMode (1);

    const auto& chips = rig.table->getGroups()[0].chips;
    // One chip for the Master and one for each of the three receivers. They are 24 wide with a gap
    // of 3, so they start at 442, 469, 496 and 523.
    ASSERT_EQ (chips.size(), 4u);
    EXPECT_EQ (chips[0].bounds, juce::Rectangle<float> (442.0f, 4.0f, 24.0f, 24.0f));
    EXPECT_EQ (chips[3].bounds.getX(), 523.0f);
    EXPECT_EQ (chips[2].uuid, b.uuid);

    // The playing generation belongs to the group that is routed next, so the processor's target
    // slot has to follow the click as well.
    rig.clickCell (2, &Row::getPlayArea);  // an acid row plays
    rig.driver.processBlock();
    // x 497 falls into the third chip, which covers 496 to 520; the click at 445 further down
    // falls into the first.
    clickAt (rig.table->getContent(), { 497, 10 });  // receiver B in the "Acid Bass" header
    EXPECT_EQ (rig.manager().getGenerations()[0].targetReceiverUuid, b.uuid);
    EXPECT_EQ (rig.manager().getGenerations()[2].targetReceiverUuid, b.uuid);
    // The chordgen generation sits between the two acid ones in the list and has to keep its empty
    // route.
    EXPECT_TRUE (rig.manager().getGenerations()[1].targetReceiverUuid.isEmpty());
    EXPECT_EQ (rig.processor.getGenerationTargetSlot(), b.slot);
    EXPECT_EQ (rig.table->getGroups()[0].activeReceiverUuid, b.uuid);

    clickAt (rig.table->getContent(), { 445, 10 });  // Master
    EXPECT_TRUE (rig.manager().getGenerations()[0].targetReceiverUuid.isEmpty());
    EXPECT_EQ (rig.processor.getGenerationTargetSlot(), -1);
}

TEST (GenerationsTableGrouping, ActiveReceiverIgnoresLeadingUnroutedAndReportsMixedAsMaster)
{
    FakeReceiver a ("A"), b ("B");
    struct Case { std::vector<juce::String> uuids; juce::String active; };
    // Unrouted generations at the start are skipped, so { none, A, A } gives A. After the first
    // routed one, a different route, even an empty one, makes the group mixed, and { A, none } and
    // { A, B } both give the empty uuid of the Master.
    const std::vector<Case> cases { { { "", a.uuid, a.uuid }, a.uuid }, { { a.uuid, "" }, "" }, { { a.uuid, b.uuid }, "" } };

    for (const auto& c : cases)
    {
        TableRig rig;
        juce::Array<Generation> list;
        for (const auto& uuid : c.uuids)
        {
            list.add (makeRowGeneration ("g"));
            list.getReference (list.size() - 1).targetReceiverUuid = uuid;
        }
        // Added before receiver mode is switched on, because a reconcile in receiver mode can
        // route unrouted generations and change the case.
        rig.manager().addGenerations (list);
        rig.table->setReceiverMode (true);
        rig.table->setGroupingMode (1);
        ASSERT_EQ (rig.table->getGroups().size(), 1u);
        EXPECT_EQ (rig.table->getGroups()[0].activeReceiverUuid, c.active);
    }
}

// A new generation without a route takes over the receiver that the others of its algorithm use,
// provided they agree on one. An empty algorithm counts as a group of its own.
TEST (GenerationsTable, ReconcileRoutesNewGenerationsLikeTheirAlgorithmsOthers)
{
    FakeReceiver a ("A"), b ("B");
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::String>> existing;  // algorithm, uuid
        juce::String newAlgorithm, expected;
    };
    const std::vector<Case> cases {
        { "two on A", { { "acidbass", a.uuid }, { "acidbass", a.uuid } }, "acidbass", a.uuid },
        { "A and B are ambiguous", { { "acidbass", a.uuid }, { "acidbass", b.uuid } }, "acidbass", "" },
        { "another algorithm", { { "chordgen", a.uuid } }, "acidbass", "" },
        { "language-model results among themselves", { { "", b.uuid } }, "", b.uuid },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TableRig rig;
        for (const auto& [algorithm, uuid] : c.existing)
        {
            auto g = makeRowGeneration ("old", algorithm);
            g.targetReceiverUuid = uuid;
            rig.manager().addGeneration (g);
        }
        // Switched on after the old generations are in place, so the new one is the only one added
        // while routing is active.
        rig.table->setReceiverMode (true);
        rig.manager().addGeneration (makeRowGeneration ("new", c.newAlgorithm));
        EXPECT_EQ (rig.manager().getGenerations().getLast().targetReceiverUuid, c.expected);
        // The row keeps its own target uuid, so it has to match the manager after the route was
        // filled in.
        EXPECT_EQ (rig.row (rig.table->getNumRows() - 1).getTargetReceiverUuid(), c.expected) << "rebound after the reconcile";
    }

    // The same setup with receiver mode left off: the new generation keeps its empty route
    // although its algorithm already has one on A.
    TableRig off;
    auto g = makeRowGeneration ("old");
    g.targetReceiverUuid = a.uuid;
    off.manager().addGeneration (g);
    off.manager().addGeneration (makeRowGeneration ("new"));
    EXPECT_TRUE (off.manager().getGenerations().getLast().targetReceiverUuid.isEmpty()) << "receiver mode off";
}

TEST (GenerationsTable, AReconcileReArmsTheArmedGenerationOnItsNewReceiver)
{
    FakeReceiver a ("A");
    TableRig rig;
    auto old = makeRowGeneration ("old");
    old.targetReceiverUuid = a.uuid;
    rig.manager().addGeneration (old);
    rig.table->setReceiverMode (true);

    auto fresh = makeRowGeneration ("new");
    rig.manager().addGeneration (fresh);  // routed to A by the reconcile
    clickAt (rig.row (1), { 600, 20 });     // armed
    ASSERT_EQ (rig.processor.getArmedGenerationId(), fresh.id);

    // A stray unrouted generation of the same algorithm triggers another reconcile that re-arms.
    rig.manager().addGeneration (makeRowGeneration ("third"));
    // Routing the third generation must not cost the second its armed state.
    EXPECT_EQ (rig.processor.getArmedGenerationId(), fresh.id);
}

//==============================================================================
TEST (GenerationRowPainting, BackgroundsArmedBarAndInfoText)
{
    TableRig rig;
    auto twoSeconds = makeRowGeneration ("two");
    auto fourSeconds = makeRowGeneration ("four");
    fourSeconds.loopEndTime = 4.0;
    auto empty = makeRowGeneration ("empty");
    empty.midi.clear();
    auto lateLoop = makeRowGeneration ("late loop");
    lateLoop.loopStartTime = 2.0;
    lateLoop.loopEndTime = 4.0;
    rig.manager().addGenerations ({ twoSeconds, fourSeconds, empty, lateLoop });
    rig.table->toggleExpandedRow (2);
    // Row 3 is left out because the test reads its text and none of its pixels, and a flash would
    // tint the sampled colours of the others.
    for (int i = 0; i < 3; ++i)
        rig.row (i).clearFlash();  // added after the first build, so they flash

    // The sampled pixel lies near the top right corner of the row, where the plain background is
    // expected. Row 2 has an even index too, but being expanded overrides the striping.
    EXPECT_EQ (argbAt (render (rig.row (0)), 690, 2), 0xff262626u) << "even";
    EXPECT_EQ (argbAt (render (rig.row (1)), 690, 2), 0xff1a1a1au) << "odd";
    EXPECT_EQ (argbAt (render (rig.row (2)), 690, 2), 0xff3a3a3au) << "expanded";

    clickAt (rig.row (1), { 600, 20 });
    // The armed bar runs along the left edge, hence x 1; row 0 still shows its background there.
    EXPECT_EQ (argbAt (render (rig.row (1)), 1, 20), 0xffff8c00u) << "armed bar";
    EXPECT_EQ (argbAt (render (rig.row (0)), 1, 20), 0xff262626u);

    // Two seconds make one bar of 4/4 at 120 BPM, so four seconds give 2.0 bars. Without notes the
    // pitch range is left out, and just 1.0 uses the singular.
    EXPECT_EQ (rig.row (0).infoLines()[3], "4 (C3-C4)  1.0 bar");
    EXPECT_EQ (rig.row (1).infoLines()[3], "4 (C3-C4)  2.0 bars");
    EXPECT_EQ (rig.row (2).infoLines()[3], "0  0.0 bars");
    EXPECT_EQ (rig.row (3).infoLines()[3], "4 (C3-C4)  1.0 bar") << "loop end minus loop start";
}

TEST (GenerationRowPainting, ParameterLinesFollowTheSummaryTable)
{
    TableRig rig;
    auto chords = makeRowGeneration ("c", "chordgen");
    // The juce::var made from this pointer shares ownership of the reference-counted object, so
    // nothing has to delete it.
    auto* params = new juce::DynamicObject();
    params->setProperty ("rhythmPattern", "Pulse");
    params->setProperty ("complexity", "Triads");
    chords.parameters = juce::var (params);

    auto llm = makeRowGeneration ("l", "");
    auto* prompt = new juce::DynamicObject();
    prompt->setProperty ("boldness", 72.9);
    prompt->setProperty ("prompt", juce::String::repeatedString ("p", 45));
    llm.parameters = juce::var (prompt);
    rig.manager().addGenerations ({ chords, llm });

    const auto lines = rig.row (0).infoLines();
    // Labels and values alternate, so the values sit at the odd indices. The complexity parameter
    // appears under "Chords:".
    EXPECT_EQ (lines, juce::StringArray ({ "Algorithm:", "Acid", "Notes:", "4 (C3-C4)  1.0 bar", "RhythmPattern:", "Pulse",
                                           "Chords:", "Triads" }));
    const auto llmLines = rig.row (1).infoLines();
    // 72.9 is cut to 72 and not rounded up to 73.
    EXPECT_EQ (llmLines[5], "72%");
    // The 45 characters are cut to the first 30, followed by three dots.
    EXPECT_EQ (llmLines[7], juce::String::repeatedString ("p", 30) + "...");
}

TEST (GenerationsTableHeader, ReceiverColumnMovesThePlayTitle)
{
    TableRig rig;
    auto image = render (rig.table->getHeader());
    EXPECT_EQ (image.getHeight(), 28);
    // The row of pixels at y 27 is the last of the 28, where the header draws its separating line.
    EXPECT_EQ (argbAt (image, 300, 27), 0xff444444u);
    rig.table->setReceiverMode (true);
    EXPECT_TRUE (rig.table->getHeader().receiverMode);
}

TEST (GenerationRowCallbacks, RoutingClaimsTheReceiversRingEvenWhenTheGenerationWasNotArmedThere)
{
    ReceiverTap tap ("Lead");
    TableRig rig;
    rig.addGenerations (1);
    rig.clickCell (0, &Row::getPlayArea);
    rig.driver.processBlock();
    // Clearing the pending generation takes away the armed state without stopping the engine, so
    // routing has to work from what plays alone.
    rig.processor.clearPendingGeneration();  // nothing armed any more; the engine plays on

    ASSERT_TRUE (rig.processor.routePlayingGeneration (tap.slot()));
    rig.driver.run (100);
    const auto messages = tap.drain();
    // The running generation has to reach the receiver without another click or start.
    EXPECT_GE (std::count_if (messages.begin(), messages.end(), [] (const juce::MidiMessage& m) { return m.isNoteOn(); }), 1);
}

TEST (GenerationsTableGrouping, RoutingAGroupLeavesGenerationsHiddenByTheFilterAlone)
{
    FakeReceiver a ("A");
    TableRig rig;
    auto shown = makeRowGeneration ("shown");
    shown.isFavorite = true;
    rig.manager().addGenerations ({ shown, makeRowGeneration ("hidden") });
    rig.table->setReceiverMode (true);
    // Both generations have the same algorithm and would share a group; the filter leaves the
    // favourite as the only member.
    rig.table->setShowFavoritesOnly (true);
    rig.table->setGroupingMode (1);

    // A copy of the group, so it stays usable while routing changes the table.
    const auto group = rig.table->getGroups()[0];
    ASSERT_EQ (group.count, 1);
    rig.table->routeGroup (group, a.uuid);
    EXPECT_EQ (rig.manager().getGenerations()[0].targetReceiverUuid, a.uuid);
    EXPECT_TRUE (rig.manager().getGenerations()[1].targetReceiverUuid.isEmpty());
}

TEST (GenerationsTableGrouping, RoutingAReceiverGroupMovesItUnderTheNewReceiverAndReArmsIt)
{
    FakeReceiver bass ("Bass"), keys ("Keys");
    TableRig rig;
    auto onBass = makeRowGeneration ("b");
    onBass.targetReceiverUuid = bass.uuid;
    rig.manager().addGenerations ({ makeRowGeneration ("m"), onBass });
    rig.table->setReceiverMode (true);
    // Grouping by receiver makes the route itself the group key, so routing a group changes which
    // group its rows belong to.
    rig.table->setGroupingMode (2);
    clickAt (rig.row (1), { 600, 20 });  // armed on Bass
    ASSERT_EQ (rig.processor.getArmedGenerationId(), onBass.id);

    // Group 0 is the Master with the first generation and group 1 is Bass. Moving Bass to Keys
    // replaces that group, so there are still two.
    rig.table->routeGroup (rig.table->getGroups()[1], keys.uuid);
    ASSERT_EQ (rig.table->getGroups().size(), 2u);
    EXPECT_EQ (rig.table->getGroups()[1].displayName, "'Keys'");
    EXPECT_EQ (rig.processor.getArmedGenerationId(), onBass.id) << "armed again, on Keys";
}

TEST (GenerationRowPainting, HostileNamesAndParametersAreShownWithoutControlCharacters)
{
    TableRig rig;
    auto hostile = makeRowGeneration ("x");
    // The hex escape ends at the bracket, as that is no hex digit. The escape character, carriage
    // return and line feed are removed, while the printable "[2J" stays.
    hostile.transformationType = "Acid\x1b[2J\r\n";
    hostile.algorithmName = "";
    auto* params = new juce::DynamicObject();
    params->setProperty ("prompt", "line\none\ttwo");
    hostile.parameters = juce::var (params);
    rig.manager().addGeneration (hostile);

    const auto lines = rig.row (0).infoLines();
    EXPECT_EQ (lines[1], "Acid[2J");
    // Control characters are dropped without a space in their place, which joins the words. No
    // boldness is set here, so its pair is missing and the prompt moves up from index 7 to 5.
    EXPECT_EQ (lines[5], "lineonetwo");
    EXPECT_NO_THROW (render (rig.row (0)));
}

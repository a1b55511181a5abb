/*
 * Checks the list of generations kept by GenerationManager: which entries make room for new ones,
 * how deletions are undone, what listeners are told and what reaches the MIDI history and the log.
 * Most tests fill a manager first and add a CallRecorder afterwards, so the recorded text holds
 * only the calls caused by the step under test. The expected strings fix both the kind of call and
 * its order. The last tests check the Generation type itself.
 */
#include "core/engines/GenerationManager.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

namespace
{
/** Writes down every listener call as text, in order. */
struct CallRecorder : GenerationManager::Listener
{
    void generationAdded (const Generation& g) override { calls.add ("added " + g.id); }
    void generationsAdded (const juce::Array<Generation>& batch) override
    {
        juce::StringArray ids;
        for (const auto& g : batch)
            ids.add (g.id);
        calls.add ("batch " + ids.joinIntoString (","));
    }
    // Writes only the size, which keeps the expected text short for a long restored list.
    void generationsRestored (const juce::Array<Generation>& list) override { calls.add ("restored " + juce::String (list.size())); }
    void generationRemoved (const juce::String& id) override { calls.add ("removed " + id); }
    void generationsCleared() override { calls.add ("cleared"); }
    void generationFavoriteChanged (const juce::String& id, bool isFavorite) override
    {
        calls.add ("favorite " + id + (isFavorite ? " on" : " off"));
    }

    juce::StringArray calls;
};

Generation makeGeneration (const juce::String& id, bool favourite = false)
{
    Generation g;
    g.id = id;
    g.filename = id + ".mid";
    g.isFavorite = favourite;
    return g;
}

/** `count` generations "g0", "g1", ... without MIDI (so no history files are written). */
void fill (GenerationManager& manager, int count, int favouritesFirst = 0, bool allFavourites = false)
{
    juce::Array<Generation> batch;
    // Favourites come first, so they are also the oldest entries; this lets a test show that
    // trimming skips them. For example, favouritesFirst = 3 marks g0, g1 and g2.
    for (int i = 0; i < count; ++i)
        batch.add (makeGeneration ("g" + juce::String (i), allFavourites || i < favouritesFirst));
    // Adding everything as one batch means one call to the manager, however large count is.
    manager.addGenerations (batch);
}

juce::StringArray idsOf (const GenerationManager& manager)
{
    juce::StringArray ids;
    for (const auto& g : manager.getGenerations())
        ids.add (g.id);
    return ids;
}

juce::MidiBuffer phrase()
{
    // Two notes make four MIDI events, a note-on and a note-off each; the event counts checked
    // below rely on this.
    return orvantis::test::makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 } });
}
} // namespace

TEST (GenerationManager, AddingToAFullListDropsTheOldestNonFavouriteFirst)
{
    GenerationManager manager;
    fill (manager, 200);

    CallRecorder recorder;
    manager.addListener (&recorder);
    // The list is full at 200, so g0 has to go before the new entry comes in. Listeners hear of
    // the removal first and therefore don't see more entries than the cap.
    manager.addGeneration (makeGeneration ("new"));

    EXPECT_EQ (recorder.calls, juce::StringArray ({ "removed g0", "added new" }));
    EXPECT_EQ (manager.getNumGenerations(), 200);
    EXPECT_EQ (idsOf (manager)[0], "g1");
    EXPECT_EQ (idsOf (manager)[199], "new");
}

TEST (GenerationManager, FavouritesAreNeverDroppedSoTheListMayGrowPastTheCap)
{
    GenerationManager manager;
    // With 200 favourites there is nothing that may be dropped, so the next entry makes 201
    // instead of being refused.
    fill (manager, 200, 0, true);

    CallRecorder recorder;
    manager.addListener (&recorder);
    manager.addGeneration (makeGeneration ("new"));

    EXPECT_EQ (recorder.calls, juce::StringArray ({ "added new" }));
    EXPECT_EQ (manager.getNumGenerations(), 201);
}

TEST (GenerationManager, BatchDropsTheOldestNonFavouritesUntilItFits)
{
    GenerationManager manager;
    fill (manager, 195, 3);

    CallRecorder recorder;
    manager.addListener (&recorder);

    juce::Array<Generation> batch;
    for (int i = 0; i < 10; ++i)
        batch.add (makeGeneration ("b" + juce::String (i)));
    // 195 + 10 is 205, five over the cap of 200. The favourites g0 to g2 are skipped, so g3 to g7
    // go, each with its own call, before the single call for the batch.
    manager.addGenerations (batch);

    EXPECT_EQ (recorder.calls, juce::StringArray ({ "removed g3", "removed g4", "removed g5", "removed g6", "removed g7",
                                                     "batch b0,b1,b2,b3,b4,b5,b6,b7,b8,b9" }));
    EXPECT_EQ (manager.getNumGenerations(), 200);
    // The first 17 characters end in the middle of an id: the last "g1" is the start of "g10".
    EXPECT_EQ (idsOf (manager).joinIntoString (",").substring (0, 17), "g0,g1,g2,g8,g9,g1");
}

TEST (GenerationManager, BatchLargerThanTheCapKeepsOnlyFavouritesOfTheOldList)
{
    GenerationManager manager;
    fill (manager, 10, 2);

    juce::Array<Generation> batch;
    for (int i = 0; i < 205; ++i)
        batch.add (makeGeneration ("b" + juce::String (i)));
    // All eight non-favourites go, but the batch itself isn't cut: 2 favourites + 205 new entries
    // make 207. The kept favourites stay in front of the batch.
    manager.addGenerations (batch);

    EXPECT_EQ (manager.getNumGenerations(), 207);
    EXPECT_EQ (idsOf (manager)[0], "g0");
    EXPECT_EQ (idsOf (manager)[1], "g1");
    EXPECT_EQ (idsOf (manager)[2], "b0");
}

TEST (GenerationManager, EmptyBatchCallsNoListener)
{
    GenerationManager manager;
    CallRecorder recorder;
    manager.addListener (&recorder);

    manager.addGenerations ({});
    EXPECT_TRUE (recorder.calls.isEmpty());
}

//==============================================================================
TEST (GenerationManager, UndoPutsDeletedGenerationsBackAtTheirPositions)
{
    GenerationManager manager;
    fill (manager, 8);

    CallRecorder recorder;
    manager.addListener (&recorder);

    // The ids are passed out of list order on purpose. The calls expected below follow the list,
    // g2 before g5, and not the argument.
    manager.removeGenerationsUndoable ({ "g5", "g2" });
    EXPECT_EQ (idsOf (manager), juce::StringArray ({ "g0", "g1", "g3", "g4", "g6", "g7" }));
    EXPECT_EQ (manager.getUndoManager().getUndoDescription(), "Delete Generations");

    // Both entries return to their old indexes, 2 and 5, instead of the end of the list, and
    // listeners get them as one batch call.
    ASSERT_TRUE (manager.getUndoManager().undo());
    EXPECT_EQ (idsOf (manager), juce::StringArray ({ "g0", "g1", "g2", "g3", "g4", "g5", "g6", "g7" }));
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "removed g2", "removed g5", "batch g2,g5" }));
    EXPECT_EQ (manager.getNumGenerations(), 8);

    // Redo has to find the restored entries again, which takes the count from 8 back to 6.
    ASSERT_TRUE (manager.getUndoManager().redo());
    EXPECT_EQ (manager.getNumGenerations(), 6);
}

TEST (GenerationManager, UndoSkipsAGenerationWhoseIdIsBackAlready)
{
    GenerationManager manager;
    fill (manager, 4);

    manager.removeGenerationsUndoable ({ "g1", "g2" });
    // The list is now g0, g3, g2, with the id g2 in use again before the undo.
    manager.addGeneration (makeGeneration ("g2"));

    CallRecorder recorder;
    manager.addListener (&recorder);
    manager.getUndoManager().undo();

    // Only g1 comes back, at its old index 1. Restoring g2 as well would put the same id in the
    // list twice, and a lookup by id would become ambiguous.
    EXPECT_EQ (idsOf (manager), juce::StringArray ({ "g0", "g1", "g3", "g2" }));
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "batch g1" }));
}

TEST (GenerationManager, DeletingOneGenerationNamesTheTransactionInTheSingular)
{
    GenerationManager manager;
    fill (manager, 3);

    // The unknown id doesn't count: one real deletion is left, so the description is singular.
    manager.removeGenerationsUndoable ({ "g1", "unknown" });
    EXPECT_EQ (manager.getUndoManager().getUndoDescription(), "Delete Generation");
}

TEST (GenerationManager, DeletingUnknownIdsLeavesNoTransaction)
{
    GenerationManager manager;
    fill (manager, 3);

    // When no id matches, nothing is put on the undo stack, so the user doesn't get an undo step
    // without effect.
    manager.removeGenerationsUndoable ({ "nope", "" });
    EXPECT_FALSE (manager.getUndoManager().canUndo());
    EXPECT_EQ (manager.getNumGenerations(), 3);
}

TEST (GenerationManager, ThirtyDeletionsCanBeUndoneOneByOne)
{
    GenerationManager manager;
    fill (manager, 40);

    for (int i = 0; i < 30; ++i)
    {
        // Starts a separate transaction for each deletion. Without it the deletions could be
        // joined into one undo step, and the loop below would run out of steps early.
        manager.getUndoManager().beginNewTransaction();
        manager.removeGenerationsUndoable ({ "g" + juce::String (i) });
    }

    EXPECT_EQ (manager.getNumGenerations(), 10);
    // The undo history has to hold at least 30 transactions for this to pass. The streamed i names
    // the step that failed.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE (manager.getUndoManager().undo()) << i;
    EXPECT_EQ (manager.getNumGenerations(), 40);
    EXPECT_EQ (idsOf (manager)[0], "g0");
}

//==============================================================================
TEST (GenerationManager, RoutingLogsTheReceiverOrTheMasterTrack)
{
    GenerationManager manager;
    fill (manager, 1);

    // The full id is stored, but the log shows just its first eight characters.
    manager.setTargetReceiverUuid ("g0", "0123456789abcdef");
    EXPECT_EQ (manager.findGeneration ("g0")->targetReceiverUuid, "0123456789abcdef");
    EXPECT_TRUE (orvantis::test::logContains ("Generation g0 target receiver: 01234567"));

    // An empty id means that no receiver is chosen, which the log reports as the master track.
    manager.setTargetReceiverUuid ("g0", "");
    EXPECT_TRUE (orvantis::test::logContains ("Generation g0 target receiver: master track"));

    // An id shorter than eight characters has to be logged whole.
    manager.setTargetReceiverUuid ("g0", "abc");
    EXPECT_TRUE (orvantis::test::logContains ("Generation g0 target receiver: abc"));
}

TEST (GenerationManager, ReplacingMidiKeepsTheLoopEndForANegativeValue)
{
    GenerationManager manager;
    auto g = makeGeneration ("g0");
    g.loopStartTime = 0.5;
    g.loopEndTime = 3.0;
    manager.addGeneration (g);

    CallRecorder recorder;
    manager.addListener (&recorder);

    // A negative loop end means "leave it as it is", so 3.0 stays while the tempo and the MIDI are
    // replaced.
    manager.updateGenerationMidi ("g0", phrase(), 90.0, -1.0);
    const auto* stored = manager.findGeneration ("g0");
    EXPECT_DOUBLE_EQ (stored->loopEndTime, 3.0);
    EXPECT_DOUBLE_EQ (stored->generationTempo, 90.0);
    EXPECT_EQ (stored->midi.getNumEvents(), 4);

    // Zero is a real value, not a request to keep the old one: the end becomes 0.0. The loop start
    // isn't touched by either update.
    manager.updateGenerationMidi ("g0", phrase(), 90.0, 0.0);
    EXPECT_DOUBLE_EQ (manager.findGeneration ("g0")->loopEndTime, 0.0);
    EXPECT_DOUBLE_EQ (manager.findGeneration ("g0")->loopStartTime, 0.5);

    manager.updateGenerationMidi ("missing", phrase(), 90.0, 1.0);
    // An update is reported through generationAdded with an id the listener may already know, so
    // listeners must be ready to replace an entry. The call for the missing id reports nothing.
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "added g0", "added g0" }));
}

TEST (GenerationManager, FavouriteToggleTellsTheListeners)
{
    GenerationManager manager;
    fill (manager, 2);

    CallRecorder recorder;
    manager.addListener (&recorder);
    manager.toggleFavorite ("g1");
    manager.toggleFavorite ("g1");
    // An unknown id changes nothing and stays silent, so only the two toggles of g1 are recorded.
    manager.toggleFavorite ("none");

    EXPECT_EQ (recorder.calls, juce::StringArray ({ "favorite g1 on", "favorite g1 off" }));
}

TEST (GenerationManager, RestoreReplacesTheListAndTellsTheListeners)
{
    GenerationManager manager;
    fill (manager, 3);

    CallRecorder recorder;
    manager.addListener (&recorder);

    juce::Array<Generation> saved;
    for (int i = 0; i < 250; ++i)
        saved.add (makeGeneration ("s" + juce::String (i)));
    // Restoring doesn't apply the cap: all 250 entries are kept. The three old ones disappear
    // without removal calls, so a listener has to rebuild its view from the restored list.
    manager.restoreGenerations (saved);

    EXPECT_EQ (manager.getNumGenerations(), 250);
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "restored 250" }));
}

TEST (GenerationManager, ListenerRemovedDuringACallIsNotCalledAgain)
{
    GenerationManager manager;
    CallRecorder second;

    struct Remover : GenerationManager::Listener
    {
        // A local struct can't use the variables of the test around it, so it gets pointers, which
        // must be set before the first callback.
        GenerationManager* manager = nullptr;
        GenerationManager::Listener* victim = nullptr;
        void generationAdded (const Generation&) override { manager->removeListener (victim); }
    } remover;

    remover.manager = &manager;
    remover.victim = &second;
    // Registered before the recorder, since the test needs this callback to run first. The
    // recorder is then removed while the manager is still going through its listeners.
    manager.addListener (&remover);
    manager.addListener (&second);

    manager.addGeneration (makeGeneration ("g0"));
    EXPECT_TRUE (second.calls.isEmpty());
}

//==============================================================================
TEST (GenerationManager, EachAddedGenerationWithMidiGoesIntoTheHistory)
{
    GenerationManager manager;

    auto named = makeGeneration ("a");
    named.midi = phrase();
    named.transformationType = "Chord Generator";
    named.filename = "ChordGen_01.mid";
    manager.addGeneration (named);

    auto anonymous = makeGeneration ("b");
    anonymous.midi = orvantis::test::makeBuffer ({ { 48, 0.0, 4.0 } });
    anonymous.filename = "";
    // Uses the batch call, so that both ways of adding are shown to write history.
    manager.addGenerations ({ anonymous });

    auto silent = makeGeneration ("c");
    manager.addGeneration (silent);

    const auto history = SettingsManager::getInstance()->getMidiHistory();
    // The entry without MIDI is left out, and the newest comes first: index 0 is the one added
    // second. With no filename and no transformation type set, its name and source both read
    // "Generation".
    ASSERT_EQ (history.size(), 2);
    EXPECT_EQ (history[0].name, "Generation");
    EXPECT_EQ (history[0].source, "Generation");
    EXPECT_EQ (history[1].name, "ChordGen_01.mid");
    EXPECT_EQ (history[1].source, "Chord Generator");
    EXPECT_DOUBLE_EQ (history[1].tempo, 120.0);

    EXPECT_TRUE (orvantis::test::logContains ("Generation added: ChordGen_01.mid (4 events)"));
    // The log, unlike the history, also gets entries without MIDI.
    EXPECT_TRUE (orvantis::test::logContains ("Generation added: c.mid (0 events)"));
}

TEST (GenerationManager, StoredParametersDoNotFollowLaterEditsOfThePanelsObject)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("intensity", 0.5);
    // The var shares the object by reference counting. It also keeps the object alive, so the raw
    // pointer can still be used for the edit below.
    juce::var params (object);

    GenerationManager manager;
    auto g = makeGeneration ("g0");
    g.parameters = params;
    manager.addGeneration (g);

    // Copying a var copies just the reference, so the value stays 0.5 only if the manager cloned
    // the object when it was added.
    object->setProperty ("intensity", 0.9);
    EXPECT_DOUBLE_EQ ((double) manager.findGeneration ("g0")->parameters["intensity"], 0.5);
}

//==============================================================================
TEST (Generation, DefaultsAndIdentity)
{
    // Read before the construction, so the default timestamp can't be smaller.
    const auto before = juce::Time::currentTimeMillis();
    Generation g;

    // A new generation has no id until the caller sets one, for instance from makeId, which gives
    // 32 lowercase hex digits.
    EXPECT_TRUE (g.id.isEmpty());
    EXPECT_GE (g.timestamp, before);
    EXPECT_DOUBLE_EQ (g.generationTempo, 120.0);
    EXPECT_DOUBLE_EQ (g.sampleRateHz, 44100.0);
    EXPECT_TRUE (g.parameters.isVoid());

    const auto id = Generation::makeId();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    EXPECT_NE (id, Generation::makeId());
}

TEST (Generation, CopyIsIndependentOfTheOriginal)
{
    Generation original;
    original.id = "x";
    auto copy = original;
    copy.isFavorite = true;
    // Changes a plain field and the MIDI buffer of the copy, to show that neither is shared with
    // the original.
    copy.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 0);

    EXPECT_FALSE (original.isFavorite);
    EXPECT_TRUE (original.midi.isEmpty());
}

TEST (Generation, RegionWhoseEndIsNotAfterItsStartPlaysTheWholeClip)
{
    Generation g;
    g.loopStartTime = 2.0;
    g.loopEndTime = 2.0;
    // An empty region, 2.0 to 2.0, counts as no region; at 2.5 the end lies after the start and
    // the region is used.
    EXPECT_TRUE (g.playsWholeClip());

    g.loopEndTime = 2.5;
    EXPECT_FALSE (g.playsWholeClip());
}

TEST (Generation, MissingTempoAndRateReadAsTheFallbacks)
{
    Generation g;
    // Zero and negative values both count as missing, which keeps them out of later divisions by
    // tempo or rate. The fallbacks match the defaults of a new generation.
    g.generationTempo = 0.0;
    g.sampleRateHz = -48000.0;
    EXPECT_DOUBLE_EQ (g.getEffectiveTempo(), 120.0);
    EXPECT_DOUBLE_EQ (g.getEffectiveSampleRate(), 44100.0);
}

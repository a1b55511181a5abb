/*
 * Keeps the generations in one array, oldest first, and changes it from the message thread. A
 * change that alters the array's length follows one order: change the array, refresh the atomic
 * count, then call the listeners, so a listener that asks for the count sees the new one.
 * Additions first make room under the cap, store a copy with its own parameter object, and end in
 * a log line and a history entry. Deletion goes through an action object that the undo manager
 * owns and replays; it finds its entries again by id, because positions may have moved in the
 * meantime.
 */
#include "core/engines/GenerationManager.h"

#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"

namespace
{
const juce::String defaultHistoryText ("Generation");

/** The stored copy owns its parameter object, so a panel that edits the object it handed in
    later does not change the stored generation. */
Generation storedCopyOf (const Generation& generation)
{
    auto stored = generation;
    stored.parameters = generation.parameters.clone();
    return stored;
}
} // namespace

GenerationManager::GenerationManager() = default;
GenerationManager::~GenerationManager() = default;

// The array holds plain pointers and does not own them, so a listener must remove itself before it
// is destroyed.
void GenerationManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void GenerationManager::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
int GenerationManager::indexOf (const juce::String& generationId) const
{
    for (int i = 0; i < generations.size(); ++i)
        if (generations.getReference (i).id == generationId)
            return i;
    return -1;
}

// The pointer leads into the array's own storage: adding, inserting or removing a generation can
// move the elements, so it must not be kept across such a change. With duplicate ids the first,
// oldest one is found.
Generation* GenerationManager::findGeneration (const juce::String& generationId)
{
    const auto index = indexOf (generationId);
    return index >= 0 ? &generations.getReference (index) : nullptr;
}

const Generation* GenerationManager::findGeneration (const juce::String& generationId) const
{
    const auto index = indexOf (generationId);
    return index >= 0 ? &generations.getReference (index) : nullptr;
}

void GenerationManager::removeOldestNonFavourite()
{
    for (int i = 0; i < generations.size(); ++i)
    {
        // The list is oldest first, so the first entry without the flag is the one to go. When
        // every entry is a favourite the loop ends without removing anything, which callers have
        // to allow for.
        if (! generations.getReference (i).isFavorite)
        {
            // Copied before the removal, since a reference into the element would dangle once it
            // is gone, and the listeners still need the id.
            const auto id = generations.getReference (i).id;
            generations.remove (i);
            updateCount();
            callListeners ([&id] (Listener& l) { l.generationRemoved (id); });
            return;
        }
    }
}

void GenerationManager::writeHistoryEntry (const Generation& generation)
{
    // A clip without events leaves no history entry, though it is still stored and logged.
    if (generation.midi.isEmpty())
        return;

    const auto source = generation.transformationType.isNotEmpty() ? generation.transformationType : defaultHistoryText;
    const auto name = generation.filename.isNotEmpty() ? generation.filename : defaultHistoryText;
    SettingsManager::getInstance()->addMidiHistoryEntry (generation.midi, generation.sampleRateHz, generation.generationTempo,
                                                         source, name, 0.0, 0.0);
}

void GenerationManager::appendLogged (const Generation& generation)
{
    OVLogger::getInstance()->logInfo ("Generation added: " + generation.filename + " (" + juce::String (generation.midi.getNumEvents()) + " events)");
    writeHistoryEntry (generation);
}

//==============================================================================
void GenerationManager::addGeneration (const Generation& generation)
{
    // One removal is enough for one addition: 200 entries become 199 and then 200 again. If all
    // 200 are favourites nothing goes and the list grows to 201.
    if (generations.size() >= maxGenerations)
        removeOldestNonFavourite();

    generations.add (storedCopyOf (generation));
    updateCount();

    // A copy: a listener may change the list while it is told.
    const auto stored = generations.getLast();
    callListeners ([&stored] (Listener& l) { l.generationAdded (stored); });
    appendLogged (stored);
}

void GenerationManager::addGenerations (const juce::Array<Generation>& batch)
{
    if (batch.isEmpty())
        return;

    // With 198 stored and a batch of 5, three entries go (203, 202, 201, then 200 stops the loop).
    // The batch itself is not trimmed, and the empty-list test ends the loop when a batch alone
    // exceeds the cap.
    while (generations.size() + batch.size() > maxGenerations && ! generations.isEmpty())
    {
        // An unchanged size is the only sign that nothing could be removed; without this check a
        // list of favourites would loop forever.
        const auto before = generations.size();
        removeOldestNonFavourite();

        if (generations.size() == before)
            break; // only favourites are left
    }

    for (const auto& generation : batch)
    {
        generations.add (storedCopyOf (generation));
        updateCount();
        appendLogged (generations.getReference (generations.size() - 1));
    }

    // Told once, after the whole batch is stored, with the caller's own array rather than the
    // stored copies.
    callListeners ([&batch] (Listener& l) { l.generationsAdded (batch); });
}

juce::Array<GenerationManager::DeletedGenerationSnapshot> GenerationManager::collectDeleteSnapshots (const juce::StringArray& ids) const
{
    juce::Array<DeletedGenerationSnapshot> snapshots;

    // Walks the list and not the ids, so the snapshots come out in ascending position whatever
    // order the ids have; undo() relies on that. Unknown ids are passed over.
    for (int i = 0; i < generations.size(); ++i)
        if (ids.contains (generations.getReference (i).id))
            snapshots.add ({ generations.getReference (i), i });

    return snapshots;
}

void GenerationManager::removeGenerationsUndoable (const juce::StringArray& ids)
{
    auto snapshots = collectDeleteSnapshots (ids);
    if (snapshots.isEmpty())
        return;

    // Starts a new transaction so that this deletion is undone on its own and not together with an
    // earlier one.
    undoManager.beginNewTransaction (snapshots.size() == 1 ? "Delete Generation" : "Delete Generations");
    // The undo manager takes ownership of the action and runs its perform() at once, which is
    // where the entries are removed.
    undoManager.perform (new DeleteGenerationsAction (*this, std::move (snapshots)));
}

void GenerationManager::setTargetReceiverUuid (const juce::String& generationId, const juce::String& receiverUuid)
{
    auto* generation = findGeneration (generationId);
    if (generation == nullptr)
        return;

    // Changed in place and logged; no listener is called.
    generation->targetReceiverUuid = receiverUuid;
    OVLogger::getInstance()->logInfo ("Generation " + generationId + " target receiver: "
                   + (receiverUuid.isEmpty() ? juce::String ("master track") : receiverUuid.substring (0, 8)));
}

void GenerationManager::updateGenerationMidi (const juce::String& generationId, const juce::MidiBuffer& midi, double tempo, double loopEnd)
{
    auto* generation = findGeneration (generationId);
    if (generation == nullptr)
        return;

    // The stored sample rate and loop start stay as they are, so the new clip's sample times must
    // be at the rate already stored.
    generation->midi = midi;
    generation->generationTempo = tempo;
    if (loopEnd >= 0.0)
        generation->loopEndTime = loopEnd;

    callListeners ([generation] (Listener& l) { l.generationAdded (*generation); });
}

void GenerationManager::toggleFavorite (const juce::String& generationId)
{
    auto* generation = findGeneration (generationId);
    if (generation == nullptr)
        return;

    generation->isFavorite = ! generation->isFavorite;
    // Read into a local so that the calls below do not depend on the pointer, which a listener
    // could invalidate by changing the list.
    const auto isFavorite = generation->isFavorite;
    callListeners ([&generationId, isFavorite] (Listener& l) { l.generationFavoriteChanged (generationId, isFavorite); });
}

void GenerationManager::restoreGenerations (const juce::Array<Generation>& restored)
{
    generations.clearQuick();
    for (const auto& generation : restored)
        generations.add (storedCopyOf (generation));
    updateCount();

    // Listeners receive the live list itself, not a copy.
    callListeners ([this] (Listener& l) { l.generationsRestored (generations); });
}

void GenerationManager::clearGenerations()
{
    generations.clear();
    updateCount();
    callListeners ([] (Listener& l) { l.generationsCleared(); });
}

//==============================================================================
GenerationManager::DeleteGenerationsAction::DeleteGenerationsAction (GenerationManager& owner,
                                                                     juce::Array<DeletedGenerationSnapshot> toDelete)
    : manager (owner), snapshots (std::move (toDelete))
{
}

GenerationManager::DeleteGenerationsAction::~DeleteGenerationsAction() = default;

// Runs for the first deletion and again for each redo. Entries are looked up by id, and those no
// longer in the list are skipped.
bool GenerationManager::DeleteGenerationsAction::perform()
{
    bool removedAny = false;

    for (const auto& snapshot : snapshots)
    {
        const auto index = manager.indexOf (snapshot.generation.id);
        if (index < 0)
            continue;

        manager.generations.remove (index);
        manager.updateCount();
        removedAny = true;

        const auto id = snapshot.generation.id;
        manager.callListeners ([&id] (Listener& l) { l.generationRemoved (id); });
    }

    // False tells the undo manager that nothing was done, so a first deletion without effect is
    // not recorded.
    return removedAny;
}

// Puts the copies back at their old positions. Deleting B and C (1 and 2) from A B C D leaves A D;
// inserting B at 1 and then C at 2 restores the order, whereas C first would land after D.
bool GenerationManager::DeleteGenerationsAction::undo()
{
    juce::Array<Generation> restored;

    // Ascending former positions, so each insertion lands where it stood.
    for (const auto& snapshot : snapshots)
    {
        // An id that is already back, for instance through a restored state, is not inserted a
        // second time.
        if (manager.indexOf (snapshot.generation.id) >= 0)
            continue;

        // The list may have become shorter since the deletion, so the old position is clamped; at
        // worst the entry is appended.
        const auto index = juce::jlimit (0, manager.generations.size(), snapshot.index);
        manager.generations.insert (index, snapshot.generation);
        manager.updateCount();
        restored.add (snapshot.generation);
    }

    if (! restored.isEmpty())
        manager.callListeners ([&restored] (Listener& l) { l.generationsAdded (restored); });

    // True even when nothing was inserted, because the undo manager clears its history when an
    // action reports failure.
    return true;
}

// The undo manager adds these units up to decide when old transactions are dropped, so a deletion
// weighs as much as the number of generations it holds.
int GenerationManager::DeleteGenerationsAction::getSizeInUnits()
{
    return std::max (1, snapshots.size());
}

#pragma once

#include "core/engines/Generation.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>

/** The list of generations of one main plug-in instance, oldest first.

    It keeps at most 200 generations (favourites are never dropped, so only favourites can take
    it past 200), tells its listeners about every change, writes each added generation with MIDI
    into the MIDI history, and makes deletion undoable through an undo manager of its own.

    Message thread only, except getNumGenerations(), which request threads may call at any time.
*/
class GenerationManager
{
public:
    /** Most generations kept; favourites may take the list past it. */
    static constexpr int maxGenerations = 200;

    /** Told about every change, synchronously, after the list has changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** One generation was appended, or one stored generation's MIDI was replaced. */
        virtual void generationAdded (const Generation&) {}
        /** A batch was appended, or deleted generations were put back by undo. */
        virtual void generationsAdded (const juce::Array<Generation>&) {}
        /** The whole list was replaced from a saved state. */
        virtual void generationsRestored (const juce::Array<Generation>&) {}
        /** One generation was removed (by the cap or by deletion). */
        virtual void generationRemoved (const juce::String& id) { juce::ignoreUnused (id); }
        /** The whole list was emptied. */
        virtual void generationsCleared() {}
        /** A favourite flag changed. */
        virtual void generationFavoriteChanged (const juce::String& id, bool isFavorite) { juce::ignoreUnused (id, isFavorite); }
    };

    /** A copy of one deleted generation and where it stood. */
    struct DeletedGenerationSnapshot
    {
        Generation generation;
        int index = -1;
    };

    /** One undoable deletion of one or more generations. */
    class DeleteGenerationsAction : public juce::UndoableAction
    {
    public:
        DeleteGenerationsAction (GenerationManager& owner, juce::Array<DeletedGenerationSnapshot> snapshots);
        ~DeleteGenerationsAction() override;

        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override;

    private:
        GenerationManager& manager;
        juce::Array<DeletedGenerationSnapshot> snapshots;
    };

    GenerationManager();
    ~GenerationManager();

    /** Appends one generation; when the list already holds 200, the oldest non-favourite goes. */
    void addGeneration (const Generation& generation);

    /** Appends a batch; first the oldest non-favourites go until the list with the batch holds at
        most 200 (or only favourites are left). An empty batch does nothing. */
    void addGenerations (const juce::Array<Generation>& batch);

    /** Deletes the generations with these ids as one undoable transaction. */
    void removeGenerationsUndoable (const juce::StringArray& ids);

    /** Copies of the generations with these ids and their positions, in list order. */
    juce::Array<DeletedGenerationSnapshot> collectDeleteSnapshots (const juce::StringArray& ids) const;

    /** Routes a generation to a receiver (empty: the plug-in's own output). */
    void setTargetReceiverUuid (const juce::String& generationId, const juce::String& receiverUuid);

    /** Replaces a generation's clip after a regeneration; a negative loop end keeps the stored one. */
    void updateGenerationMidi (const juce::String& generationId, const juce::MidiBuffer& midi, double tempo, double loopEnd);

    /** Flips the favourite flag. */
    void toggleFavorite (const juce::String& generationId);

    /** Replaces the whole list with one from a saved state (no cap, no history entries). */
    void restoreGenerations (const juce::Array<Generation>& restored);

    /** Empties the list. */
    void clearGenerations();

    /** The list, oldest first. */
    const juce::Array<Generation>& getGenerations() const noexcept { return generations; }

    /** The first generation with this id, for changes in place (play selection, loop region);
        nullptr when none. */
    Generation* findGeneration (const juce::String& generationId);
    const Generation* findGeneration (const juce::String& generationId) const;

    /** The number of stored generations; safe from any thread. */
    int getNumGenerations() const noexcept { return numGenerations.load(); }

    /** Listeners are told in the order they were added; adding one twice has no effect. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

private:
    int indexOf (const juce::String& generationId) const;
    void removeOldestNonFavourite();
    void appendLogged (const Generation& generation);
    void updateCount() noexcept { numGenerations = generations.size(); }

    /** Calls every listener; one removed by an earlier listener's call is skipped. */
    template <typename Call>
    void callListeners (Call&& call)
    {
        const auto snapshot = listeners;
        for (auto* listener : snapshot)
            if (listeners.contains (listener))
                call (*listener);
    }

    static void writeHistoryEntry (const Generation& generation);

    juce::Array<Generation> generations;
    juce::Array<Listener*> listeners;
    juce::UndoManager undoManager { 30000, 30 };
    std::atomic<int> numGenerations { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationManager)
};

#pragma once

#include "ui/generations/TrashButton.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

class GenerationManager;

/** A trash button's deletion and its undo window: the deletion is one undo step on the
    generation manager, and for a while afterwards the button reads "Undo?" in red; a press then
    undoes that deletion, but only while nothing has happened on top of it. The window's end runs
    on a timer this object owns, so no callback outlives the panel. Message thread only. */
class TrashUndoWindow : private juce::Timer
{
public:
    /** How long the button offers the undo, in milliseconds. */
    static constexpr int windowMs = 2500;

    /** `label` is the button's text outside the window. */
    TrashUndoWindow (TrashButton&, GenerationManager&, const juce::String& label);
    ~TrashUndoWindow() override;

    /** The button reads "Undo?". */
    bool isOpen() const noexcept { return open; }

    /** Deletes `ids` as one undo step named `transactionName`; false when none of them exists. */
    bool deleteGenerations (const juce::StringArray& ids, const juce::String& transactionName);

    /** Turns the button into "Undo?" for the window's length. */
    void openWindow();

    /** The press inside the window: undoes the deletion if it is still the newest change, and
        gives the button its label back. */
    void undoAndClose();

private:
    class TrackedDeletion;

    void timerCallback() override;
    void closeWindow();

    TrashButton& button;
    GenerationManager& manager;
    const juce::String label;
    bool open = false;
    std::shared_ptr<bool> applied;
    juce::String transactionName;
    int countAfterDeletion = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrashUndoWindow)
};

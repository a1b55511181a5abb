/*
 * Deletes generations through the manager's undo manager and offers the undo on the button for a
 * limited time. deleteGenerations records what the later check needs: a shared flag, the
 * transaction name and the count left. openWindow starts the timer, and either a press or the
 * timer ends in closeWindow. The caller makes the deletion and the window two separate calls, the
 * deletion first.
 */
#include "ui/generations/TrashUndoWindow.h"

#include "core/engines/GenerationManager.h"

namespace
{
const juce::Colour labelText { 0xffe8e8e8 };
const juce::Colour undoRed { 0xffff0000 };
} // namespace

/** The deletion, wrapped so the window knows whether it is still in force. */
class TrashUndoWindow::TrackedDeletion : public juce::UndoableAction
{
public:
    // The flag is shared because the undo manager owns this action and may drop it before, or keep
    // it after, the window is gone.
    TrackedDeletion (GenerationManager& owner, juce::Array<GenerationManager::DeletedGenerationSnapshot> snapshots,
                     std::shared_ptr<bool> appliedFlag)
        : inner (owner, std::move (snapshots)),
          applied (std::move (appliedFlag))
    {
    }

    // Also runs on a redo, which puts the deletion in force again and so sets the flag back to
    // true.
    bool perform() override
    {
        const auto ok = inner.perform();
        *applied = ok;
        return ok;
    }

    bool undo() override
    {
        const auto ok = inner.undo();
        if (ok)
            *applied = false;
        return ok;
    }

    int getSizeInUnits() override { return inner.getSizeInUnits(); }

private:
    GenerationManager::DeleteGenerationsAction inner;
    std::shared_ptr<bool> applied;
};

//==============================================================================
TrashUndoWindow::TrashUndoWindow (TrashButton& trashButton, GenerationManager& generationManager, const juce::String& buttonLabel)
    : button (trashButton),
      manager (generationManager),
      label (buttonLabel)
{
}

TrashUndoWindow::~TrashUndoWindow()
{
    stopTimer();
}

bool TrashUndoWindow::deleteGenerations (const juce::StringArray& ids, const juce::String& name)
{
    // The snapshots are taken before anything is deleted; ids that match nothing leave no empty
    // undo step behind.
    auto snapshots = manager.collectDeleteSnapshots (ids);
    if (snapshots.isEmpty())
        return false;

    auto& undoManager = manager.getUndoManager();
    auto flag = std::make_shared<bool> (false);
    undoManager.beginNewTransaction (name);
    undoManager.perform (new TrackedDeletion (manager, std::move (snapshots), flag));

    applied = flag;
    transactionName = name;
    countAfterDeletion = manager.getNumGenerations();
    return true;
}

void TrashUndoWindow::openWindow()
{
    open = true;
    button.setButtonText (TrashButton::undoText);
    button.setColour (juce::TextButton::textColourOffId, undoRed);
    button.setColour (juce::TextButton::textColourOnId, undoRed);
    startTimer (windowMs);
}

void TrashUndoWindow::undoAndClose()
{
    // The redo test catches a later change that was itself undone: the name and count match again,
    // but the history has moved.
    auto& undoManager = manager.getUndoManager();

    // Only our own deletion, and only while nothing has happened on top of it: it is still in
    // force, it is the newest transaction, and the list is as the deletion left it.
    const auto stillOurs = applied != nullptr && *applied && undoManager.canUndo() && undoManager.getUndoDescription() == transactionName
        && ! undoManager.canRedo() && manager.getNumGenerations() == countAfterDeletion;

    if (stillOurs)
        undoManager.undo();

    applied.reset();
    closeWindow();
}

void TrashUndoWindow::timerCallback()
{
    closeWindow();
}

void TrashUndoWindow::closeWindow()
{
    // A JUCE timer repeats until it is stopped, so this makes it fire once per window.
    stopTimer();
    open = false;
    button.setButtonText (label);
    button.setColour (juce::TextButton::textColourOffId, labelText);
    button.setColour (juce::TextButton::textColourOnId, labelText);
}

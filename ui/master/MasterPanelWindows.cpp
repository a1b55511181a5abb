/*
 * Builds overlays and a settings window on demand and ties their lifetime to one owner. The
 * overlays are held by unique_ptr and reused, while the settings window is held by a SafePointer
 * that turns null when the window is deleted, which is how a later call knows to build a new one.
 */
#include "ui/master/MasterPanelWindows.h"

#include "settings/OVLogger.h"
#include "ui/views/MidiHistoryOverlay.h"

namespace
{
// Only detaches: removeChildComponent does not delete, and the unique_ptr still owns the
// component.
void removeFromParent (juce::Component* component)
{
    if (component != nullptr)
        if (auto* parent = component->getParentComponent())
            parent->removeChildComponent (component);
}
} // namespace

MasterPanelWindows::MasterPanelWindows (HistoryChoice onChoice) : onHistoryChoice (std::move (onChoice)) {}

MasterPanelWindows::~MasterPanelWindows()
{
    if (settingsWindow != nullptr)
    {
        // Cleared first, so deleting the window cannot call back into this object during its
        // destruction.
        settingsWindow->onClose = nullptr;
        delete settingsWindow.getComponent();
    }

    removeFromParent (historyOverlay.get());
    removeFromParent (workflowHelpOverlay.get());
}

void MasterPanelWindows::showHistory (juce::Component* editor)
{
    if (historyOverlay == nullptr)
    {
        historyOverlay = std::make_unique<MidiHistoryOverlay>();
        historyOverlay->onMidiSelected = [this] (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry)
        {
            // The overlay closes after this returns; take copies so nothing it owns is used after.
            const auto phrase = midi;
            const auto chosen = entry;
            if (onHistoryChoice)
                onHistoryChoice (phrase, chosen);
        };
    }

    if (editor == nullptr)
        return;

    editor->addAndMakeVisible (*historyOverlay);
    historyOverlay->setBounds (0, 0, editor->getWidth(), editor->getHeight());
    historyOverlay->loadAllMidiData();
    // setBounds calls resized only when the size changes, so reopening over an editor of the same
    // size needs this explicit call after the data is reloaded.
    historyOverlay->resized();
    historyOverlay->grabKeyboardFocus();
    historyOverlay->repaint();
}

void MasterPanelWindows::showSettings (juce::Component& opener)
{
    if (settingsWindow != nullptr)
    {
        settingsWindow->toFront (true);
        return;
    }

    auto* window = new SettingsWindow (opener);
    OVLogger::getInstance()->logDebug ("SettingsWindow: Opened");
    settingsWindow = window;
    // The weak reference reads null once this object is gone, so a late close then does nothing.
    window->onClose = [safe = juce::WeakReference<MasterPanelWindows> (this)]
    {
        if (auto* windows = safe.get())
            windows->settingsWindow = nullptr;
    };
    window->toFront (true);
}

void MasterPanelWindows::showWorkflowHelp (juce::Component& topLevel, int panelWidth, int tabAreaTop)
{
    if (workflowHelpOverlay == nullptr)
        workflowHelpOverlay = std::make_unique<WorkflowHelpOverlay>();

    workflowHelpOverlay->showOver (topLevel, panelWidth, tabAreaTop);
}

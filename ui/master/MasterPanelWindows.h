#pragma once

#include "settings/MidiHistoryEntry.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/widgets/WorkflowHelpOverlay.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MidiHistoryOverlay;

/** What the master panel opens over the editor or beside it: the MIDI history overlay, the
    workflow map and the settings window. Each is built on first use and kept (the settings
    window lives until it is closed); none outlives this object. Message thread only. */
class MasterPanelWindows
{
public:
    using HistoryChoice = std::function<void (const juce::MidiBuffer&, const MidiHistoryEntry&)>;

    /** `onHistoryChoice` gets copies of the entry chosen in the history overlay. */
    explicit MasterPanelWindows (HistoryChoice onHistoryChoice);
    ~MasterPanelWindows();

    /** Opens the history overlay over the whole of `editor`; without one it is only built. */
    void showHistory (juce::Component* editor);

    /** Opens the settings window centred on `opener`, or brings the open one to the front. */
    void showSettings (juce::Component& opener);

    /** Shows the workflow map over `topLevel` for a master panel `panelWidth` wide whose tabs start at `tabAreaTop`. */
    void showWorkflowHelp (juce::Component& topLevel, int panelWidth, int tabAreaTop);

    MidiHistoryOverlay* getHistoryOverlay() const noexcept { return historyOverlay.get(); }
    SettingsWindow* getSettingsWindow() const noexcept { return settingsWindow.getComponent(); }
    WorkflowHelpOverlay* getWorkflowHelpOverlay() const noexcept { return workflowHelpOverlay.get(); }

private:
    HistoryChoice onHistoryChoice;
    std::unique_ptr<MidiHistoryOverlay> historyOverlay;
    std::unique_ptr<WorkflowHelpOverlay> workflowHelpOverlay;
    juce::Component::SafePointer<SettingsWindow> settingsWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterPanelWindows)
    JUCE_DECLARE_NON_COPYABLE (MasterPanelWindows)
};

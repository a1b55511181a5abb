#pragma once

#include "receiver/registry/SharedReceiverRegistry.h"
#include "ui/generations/DraggableIconTextButton.h"
#include "ui/generations/FilterFavoritesButton.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/IconTextButton.h"
#include "ui/generations/PanicButton.h"
#include "ui/generations/PlayBothHomeIcon.h"
#include "ui/generations/ReceiverToggle.h"
#include "ui/generations/TrashButton.h"
#include "ui/generations/TrashUndoWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenerationManager;
class OrvantisAudioProcessor;

/** The right half of the editor: six switches (receiver routing, DAW-Sync, Live Mode, +Master,
    the two groupings), the bulk buttons (Play/Stop Selected, Stop All, the favourites filter,
    Select All, Deselect All, Delete All, Delete Selected, Export Selected), a developer Test
    button, and the generations table below them.

    It restores its switches from the settings, saves every change at once, pushes the switch
    states into the processor, and polls every 200 ms: the registry's change counter, the
    processor's playback and the number of ticked generations. Message thread only. */
class RightPanel : public juce::Component, private juce::Timer
{
public:
    RightPanel (GenerationManager&, OrvantisAudioProcessor&);
    ~RightPanel() override;

    GenerationsTable generationsTable;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The 200 ms poll; public so a test can step it. */
    void timerCallback() override;

    /** Follows the receiver registry: switch availability, routing forced off or back on, the
        Logic hint, and the rows' receiver chips. */
    void updateReceiverState();

    /** Frees dead receivers' slots and, with `hardReset`, clears every slot no live receiver holds. */
    void performReceiverRegistryRecovery (const juce::String& reason, bool hardReset);

    //==============================================================================
    // The buttons' actions, callable by tests as the buttons call them.
    void playOrStopSelected();
    void stopAll();
    void selectAll (bool shouldSelect);
    void toggleFavoritesFilter();
    /** Delete All's first press; with favourites present it asks first whether they go too. */
    void deleteAllPressed();
    /** Deletes every generation (favourites only when `includeFavourites`) as one undo step. */
    void deleteAll (bool includeFavourites);
    void deleteSelectedPressed();
    /** Export Selected's click: a folder chooser, then the files. */
    void exportSelected();
    /** Writes the ticked generations into `folder`; the result is also reported to the user. */
    void exportSelectedTo (const juce::File& folder);
    /** Export Selected's drag: the ticked generations as files handed to the host. */
    void dragSelected();
    /** A row's drag: its loop region as one file handed to the host, which may move it. */
    void dragRow (const Generation&, const juce::MidiBuffer& loopMidi);
    void showTestMidiMenu();
    void runTestMidiPattern (int id);

    //==============================================================================
    // What tests and the editor read.
    ReceiverToggle& getReceiverToggle() noexcept { return receiverToggle; }
    ReceiverToggle& getDawSyncToggle() noexcept { return dawSyncToggle; }
    ReceiverToggle& getLiveModeToggle() noexcept { return liveModeToggle; }
    ReceiverToggle& getPlayBothToggle() noexcept { return playBothToggle; }
    ReceiverToggle& getGroupBySourceToggle() noexcept { return groupBySourceToggle; }
    ReceiverToggle& getGroupByReceiverToggle() noexcept { return groupByReceiverToggle; }
    IconTextButton& getPlaySelectedButton() noexcept { return playSelectedButton; }
    PanicButton& getStopAllButton() noexcept { return stopAllButton; }
    FilterFavoritesButton& getFavoritesFilterButton() noexcept { return favoritesFilterButton; }
    IconTextButton& getSelectAllButton() noexcept { return selectAllButton; }
    IconTextButton& getDeselectAllButton() noexcept { return deselectAllButton; }
    TrashButton& getDeleteAllButton() noexcept { return deleteAllButton; }
    TrashButton& getDeleteSelectedButton() noexcept { return deleteSelectedButton; }
    DraggableIconTextButton& getExportSelectedButton() noexcept { return exportSelectedButton; }
    juce::TextButton& getTestButton() noexcept { return testButton; }
    juce::Label& getLogicHintLabel() noexcept { return logicHintLabel; }
    SharedReceiverRegistry& getRegistry() noexcept { return registry; }

    /** Height of the switch and button header for the current width and settings. */
    int getHeaderHeight() const;

    /** The last export's or drag's report ("3 MIDI files written to ..."), empty before one. */
    const juce::String& getLastExportReport() const noexcept { return lastExportReport; }

    /** Test hook: the folder the next export writes to without asking. */
    std::function<juce::File()> chooseExportFolderForTesting;

    /** Test hook: answers the Delete All favourites question without a dialog. */
    std::function<bool()> confirmDeleteFavouritesForTesting;

    /** The trash buttons' "Undo?" window, in milliseconds. */
    static constexpr int undoWindowMs = TrashUndoWindow::windowMs;

private:
    void buildSwitches();
    void buildButtons();
    void setUpLabel (juce::Label&, const juce::String& text);
    void setBulkButtonEnabled (juce::Component&, bool enabled);
    void applyLiveModeToPlaySelected (bool liveOn);
    void setGrouping (int mode);
    void saveSwitch (const juce::String& key, bool value);
    void updatePlayStopLook (bool showStop);
    /** Moves the table's marker to what the processor plays; true while the selection plays. */
    bool followPlayingGeneration();
    void updateCheckedCount();
    void watchRegistry();
    static int registryVersion (const SharedReceiverRegistry&);
    void layoutSwitchCell (juce::Rectangle<int> cell, ReceiverToggle&, juce::Label&);
    void layoutPlayBothCell (juce::Rectangle<int> cell);
    bool showsTestControls() const;
    juce::Array<Generation> tickedGenerations() const;
    double processorRate() const;
    void reportExport (const juce::String& text, bool failed);

    void deselectAllGenerations();

    ReceiverToggle receiverToggle;
    juce::Label receiverLabel;
    ReceiverToggle dawSyncToggle;
    juce::Label dawSyncLabel;
    ReceiverToggle liveModeToggle;
    juce::Label liveModeLabel;
    ReceiverToggle playBothToggle;
    PlayBothHomeIcon playBothIcon;
    juce::Label playBothLabel;
    juce::Label logicHintLabel;
    TrashButton deleteAllButton;
    TrashButton deleteSelectedButton;
    PanicButton stopAllButton;
    IconTextButton playSelectedButton;
    IconTextButton selectAllButton;
    IconTextButton deselectAllButton;
    DraggableIconTextButton exportSelectedButton;
    FilterFavoritesButton favoritesFilterButton;
    ReceiverToggle groupBySourceToggle;
    juce::Label groupBySourceLabel;
    ReceiverToggle groupByReceiverToggle;
    juce::Label groupByReceiverLabel;

    bool showFavoritesOnly = false;
    TrashUndoWindow deleteAllUndo;
    TrashUndoWindow deleteSelectedUndo;
    bool receiverAutoEnableBlocked = true;
    bool hasSeenReceivers = false;
    bool autoRecoveryDone = false;
    int emptyReceiverPolls = 0;
    juce::TextButton testButton;
    SharedReceiverRegistry registry;
    int lastRegistryVersion = 0;
    GenerationManager& generationManager;
    OrvantisAudioProcessor& processor;
    juce::String lastExportReport;
    std::unique_ptr<juce::FileChooser> exportChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RightPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPanel)
};

#include "ui/generations/RightPanel.h"

#include "core/engines/GenerationManager.h"
#include "core/processor/PluginProcessor.h"
#include "platform/UserFolders.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/generations/GenerationMidiExport.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/ReceiverNaming.h"
#include "ui/generations/ReceiverRegistryReset.h"
#include "ui/generations/TestPatternFiles.h"
#include "ui/views/ProcessorPlayback.h"

#include <BinaryData.h>

namespace
{
const juce::Colour labelText { 0xffe8e8e8 };

const char* const playTooltip = "Play all checked generations in parallel";
const char* const liveModePlayTooltip = "Disabled in Live Mode - use the Play button on each row";
const char* const logicHint = "Logic: the Master makes no sound itself. Add Orvantis Receiver as MIDI FX on an instrument track.";

constexpr int pollIntervalMs = 200;
constexpr int emptyPollsBeforeRecovery = 15;

bool readRootBool (const juce::String& key, bool defaultValue)
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock lock (settings->getLock());
    const auto& root = settings->getConfigData();
    return root.hasProperty (key) ? (bool) root.getProperty (key, defaultValue) : defaultValue;
}

int readRootInt (const juce::String& key, int defaultValue)
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock lock (settings->getLock());
    const auto& root = settings->getConfigData();
    return root.hasProperty (key) ? (int) root.getProperty (key, defaultValue) : defaultValue;
}

void writeRootBool (const juce::String& key, bool value)
{
    auto* settings = SettingsManager::getInstance();
    {
        const juce::ScopedLock lock (settings->getLock());
        if (auto* object = settings->getConfigData().getDynamicObject())
            object->setProperty (key, value);
    }
    settings->save();
}

int registryVersion (const SharedReceiverRegistry& registry)
{
    const auto* data = registry.getData();
    return data != nullptr ? data->header.version.load (std::memory_order_acquire) : 0;
}

juce::String describeReceivers (const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers)
{
    juce::StringArray parts;
    for (const auto& r : receivers)
        parts.add ("#" + juce::String (r.slot + 1) + " \"" + ReceiverNaming::displayName (r.name)
                   + "\" uuid=" + ReceiverNaming::displayUuid (r.uuid));
    return parts.joinIntoString (", ");
}
} // namespace

//==============================================================================
RightPanel::RightPanel (GenerationManager& manager, OrvantisAudioProcessor& p)
    : generationsTable (manager, p),
      deleteAllButton ("Delete\nAll", BinaryData::icon_trash_png, BinaryData::icon_trash_pngSize),
      deleteSelectedButton ("Delete\nSelected", BinaryData::icon_trash_png, BinaryData::icon_trash_pngSize),
      stopAllButton ("Stop\nAll"),
      playSelectedButton ("Play\nSelected", BinaryData::icon_selected_play_png, BinaryData::icon_selected_play_pngSize),
      selectAllButton ("Select\nAll", BinaryData::icon_select_all_png, BinaryData::icon_select_all_pngSize),
      deselectAllButton ("Deselect\nAll", BinaryData::icon_unselect_all_png, BinaryData::icon_unselect_all_pngSize),
      exportSelectedButton ("Export\nSelected", BinaryData::icon_selected_download_png, BinaryData::icon_selected_download_pngSize),
      deleteAllUndo (deleteAllButton, manager, "Delete\nAll"),
      deleteSelectedUndo (deleteSelectedButton, manager, "Delete\nSelected"),
      testButton ("Test"),
      generationManager (manager),
      processor (p)
{
    GenerationMidiExport::removeOldDragFolders();

    setOpaque (true); // paint() fills the whole panel
    buildSwitches();
    startTimer (pollIntervalMs);
    buildButtons();

    generationsTable.onRowMidiDrag = [this] (const Generation& generation, const juce::MidiBuffer& loop) { dragRow (generation, loop); };
    addAndMakeVisible (generationsTable);
}

RightPanel::~RightPanel()
{
    stopTimer();
}

void RightPanel::setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, labelText);
    label.setFont (juce::Font (11.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void RightPanel::buildSwitches()
{
    setUpLabel (receiverLabel, "Receiver\nPlugin");
    receiverToggle.onToggle = [this] (bool on)
    {
        generationsTable.setReceiverMode (on);
        saveSwitch ("receiverModeEnabled", on);
    };
    receiverToggle.onDoubleClick = [this] { performReceiverRegistryRecovery ("toggle-double-click", true); };

    if (SettingsManager::getInstance()->getReceiverModeEnabled (false))
    {
        receiverToggle.setOn (true);
        generationsTable.setReceiverMode (true);
    }

    receiverAutoEnableBlocked = true;
    registry.cleanupDeadReceivers();
    OVLogger::getInstance()->logInfo ("[RightPanel] Initial receiver registry snapshot -> " + registry.getDebugSnapshot());
    lastRegistryVersion = registryVersion (registry);
    addAndMakeVisible (receiverToggle);

    setUpLabel (dawSyncLabel, "DAW-Sync");
    dawSyncToggle.setAvailable (true);
    dawSyncToggle.setTooltip (
        "Align synced playback to DAW bar boundaries.\nLive Mode: row launches are bar-quantized; clips do not auto-launch.");
    dawSyncToggle.onToggle = [this] (bool on)
    {
        processor.setSyncToDawEnabled (on);
        saveSwitch ("syncToDAWEnabled", on);
    };
    dawSyncToggle.setOn (readRootBool ("syncToDAWEnabled", true));
    if (dawSyncToggle.getOn())
        processor.setSyncToDawEnabled (true);
    addAndMakeVisible (dawSyncToggle);

    setUpLabel (liveModeLabel, "Live Mode");
    liveModeToggle.setAvailable (true);
    liveModeToggle.setOnColour (juce::Colour (0xff3d85c6));
    liveModeToggle.setTooltip (
        "Live Mode - independent clip launching via play/stop button.\nClick each row's Play button to start/stop, "
        "multiple rows can play in parallel, each on its own Receiver.\n'Play Selected' is disabled while Live Mode is on.");
    liveModeToggle.onToggle = [this] (bool on)
    {
        saveSwitch ("liveModeEnabled", on);
        applyLiveModeToPlaySelected (on);
        generationsTable.getPlayback().setLiveMode (on);
        generationsTable.repaint();
    };
    liveModeToggle.setOn (readRootBool ("liveModeEnabled", false));
    if (liveModeToggle.getOn())
    {
        generationsTable.getPlayback().setLiveMode (true);
        applyLiveModeToPlaySelected (true);
    }
    addAndMakeVisible (liveModeToggle);

    playBothIcon.isActive = [this] { return playBothToggle.getOn(); };
    addAndMakeVisible (playBothIcon);
    setUpLabel (playBothLabel, "+Master");
    setUpLabel (logicHintLabel, logicHint);
    logicHintLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8c00));
    logicHintLabel.setVisible (false);
    playBothToggle.setAvailable (true);
    playBothToggle.setTooltip ("ON: Selected variation plays together with Master input (=upper left panel).\n"
                               "OFF: Only the selected variation plays (=only right panel).");
    playBothToggle.onToggle = [this] (bool on)
    {
        processor.setPlayBothEnabled (on);
        saveSwitch ("playBothEnabled", on);
        playBothIcon.repaint();
    };
    playBothToggle.setOn (readRootBool ("playBothEnabled", false));
    if (playBothToggle.getOn())
        processor.setPlayBothEnabled (true);
    addAndMakeVisible (playBothToggle);

    setUpLabel (groupBySourceLabel, "Group by\nSource");
    groupBySourceToggle.setAvailable (true);
    groupBySourceToggle.setTooltip ("Group generations by source (algorithms, LLM, etc.)");
    groupBySourceToggle.onToggle = [this] (bool on)
    {
        if (on)
            groupByReceiverToggle.setOn (false);
        setGrouping (on ? 1 : 0);
    };
    addAndMakeVisible (groupBySourceToggle);

    setUpLabel (groupByReceiverLabel, "Group by\nReceiver");
    groupByReceiverToggle.setTooltip ("Group generations by receiver plugin");
    groupByReceiverToggle.onToggle = [this] (bool on)
    {
        if (on)
            groupBySourceToggle.setOn (false);
        setGrouping (on ? 2 : 0);
    };
    addAndMakeVisible (groupByReceiverToggle);

    const auto grouping = readRootInt ("groupingMode", 0);
    if (grouping == 1 || grouping == 2)
    {
        (grouping == 1 ? groupBySourceToggle : groupByReceiverToggle).setOn (true);
        if (generationsTable.getGroupingMode() != grouping)
            generationsTable.setGroupingMode (grouping);
    }

    updateReceiverState();
}

void RightPanel::buildButtons()
{
    deleteAllButton.setTooltip ("Delete all generations. Click Undo? or press Cmd/Ctrl+Z to restore.");
    deleteAllButton.onClick = [this] { deleteAllPressed(); };
    deleteSelectedButton.setTooltip ("Delete selected generations. Click Undo? or press Cmd/Ctrl+Z to restore.");
    deleteSelectedButton.onClick = [this] { deleteSelectedPressed(); };
    favoritesFilterButton.setTooltip ("Show only favorite generations");
    favoritesFilterButton.onClick = [this] { toggleFavoritesFilter(); };
    selectAllButton.setTooltip ("Select all generations for playback");
    selectAllButton.onClick = [this] { selectAll (true); };
    deselectAllButton.setTooltip ("Deselect all generations");
    deselectAllButton.onClick = [this] { selectAll (false); };

    for (auto* b : std::initializer_list<juce::Component*> { &deleteAllButton, &deleteSelectedButton, &favoritesFilterButton,
                                                             &selectAllButton, &deselectAllButton })
        addAndMakeVisible (b);

    if (! liveModeToggle.getOn())
        playSelectedButton.setTooltip (playTooltip);
    playSelectedButton.onClick = [this] { playOrStopSelected(); };
    stopAllButton.setTooltip ("Stop all playback and reset connections");
    stopAllButton.onClick = [this] { stopAll(); };
    exportSelectedButton.setTooltip ("Click: export to folder | Drag: drop into DAW");
    exportSelectedButton.onClick = [this] { exportSelected(); };
    exportSelectedButton.onDragStart = [this] { dragSelected(); };
    addAndMakeVisible (playSelectedButton);
    addAndMakeVisible (stopAllButton);
    addAndMakeVisible (exportSelectedButton);

    testButton.setTooltip ("Load test MIDI patterns");
    testButton.onClick = [this] { showTestMidiMenu(); };
    addChildComponent (testButton);

    if (showsTestControls())
    {
        const auto assets = TestPatternFiles::assetsFolder();
        if (! assets.isDirectory())
            OVLogger::getInstance()->logDebug ("Test MIDI assets folder not found: " + assets.getFullPathName());
    }

    setBulkButtonEnabled (deselectAllButton, false);
    setBulkButtonEnabled (deleteSelectedButton, false);
    setBulkButtonEnabled (exportSelectedButton, false);
}

void RightPanel::setBulkButtonEnabled (juce::Component& button, bool enabled)
{
    if (button.isEnabled() == enabled && button.getAlpha() == (enabled ? 1.0f : 0.4f))
        return;

    button.setEnabled (enabled);
    button.setAlpha (enabled ? 1.0f : 0.4f);
}

void RightPanel::applyLiveModeToPlaySelected (bool liveOn)
{
    setBulkButtonEnabled (playSelectedButton, ! liveOn);
    playSelectedButton.setTooltip (liveOn ? liveModePlayTooltip : playTooltip);
}

void RightPanel::setGrouping (int mode)
{
    generationsTable.setGroupingMode (mode);
    SettingsManager::getInstance()->setGroupingMode (generationsTable.getGroupingMode());
    SettingsManager::getInstance()->save();
}

void RightPanel::saveSwitch (const juce::String& key, bool value)
{
    writeRootBool (key, value);
}

bool RightPanel::showsTestControls() const
{
    return SettingsManager::getInstance()->getShowTestControls (false);
}

double RightPanel::processorRate() const
{
    const auto rate = ProcessorPlayback::sampleRate (processor);
    return rate > 0.0 ? rate : Generation::fallbackSampleRate;
}

juce::Array<Generation> RightPanel::tickedGenerations() const
{
    juce::Array<Generation> ticked;
    for (const auto& g : generationManager.getGenerations())
        if (g.isSelectedForPlay)
            ticked.add (g);
    return ticked;
}

//==============================================================================
void RightPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRect (getLocalBounds(), 1);
}

int RightPanel::getHeaderHeight() const
{
    const auto w = juce::jmax (getWidth() - 16, 0);
    const auto t = showsTestControls() ? w - 58 : w;
    const auto oneSwitchRow = t >= 680;
    const auto oneButtonRow = getWidth() - 16 >= 520;
    return (oneSwitchRow ? 70 : 106) + (oneButtonRow ? 0 : 36);
}

void RightPanel::layoutSwitchCell (juce::Rectangle<int> cell, ReceiverToggle& toggle, juce::Label& label)
{
    toggle.setBounds (cell.removeFromLeft (36).withSizeKeepingCentre (36, 18));
    cell.removeFromLeft (1);
    label.setBounds (cell.withSizeKeepingCentre (cell.getWidth(), 28));
}

void RightPanel::layoutPlayBothCell (juce::Rectangle<int> cell)
{
    playBothToggle.setBounds (cell.removeFromLeft (36).withSizeKeepingCentre (36, 18));
    cell.removeFromLeft (1);
    playBothLabel.setBounds (cell.removeFromLeft (50).withSizeKeepingCentre (50, 28));
    cell.removeFromLeft (1);
    playBothIcon.setBounds (cell.removeFromLeft (18).withSizeKeepingCentre (18, 18));
}

void RightPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    const auto w = juce::jmax (getWidth() - 16, 0);
    const auto testControls = showsTestControls();
    const auto t = testControls ? w - 58 : w;
    const auto oneSwitchRow = t >= 680;
    const auto oneButtonRow = getWidth() - 16 >= 520;

    auto header = area.removeFromTop (getHeaderHeight());
    auto switchRow = header.removeFromTop (32);

    testButton.setVisible (testControls);
    if (testControls)
    {
        testButton.setBounds (switchRow.removeFromRight (50));
        switchRow.removeFromRight (8);
    }

    if (oneSwitchRow)
    {
        const auto cell = t / 6;
        layoutSwitchCell (switchRow.removeFromLeft (cell), receiverToggle, receiverLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), dawSyncToggle, dawSyncLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), liveModeToggle, liveModeLabel);
        layoutPlayBothCell (switchRow.removeFromLeft (cell));
        layoutSwitchCell (switchRow.removeFromLeft (cell), groupBySourceToggle, groupBySourceLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), groupByReceiverToggle, groupByReceiverLabel);
    }
    else
    {
        const auto cell = t / 3;
        layoutSwitchCell (switchRow.removeFromLeft (cell), receiverToggle, receiverLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), dawSyncToggle, dawSyncLabel);
        layoutSwitchCell (switchRow.removeFromLeft (cell), liveModeToggle, liveModeLabel);
        header.removeFromTop (4);
        auto secondRow = header.removeFromTop (32);
        layoutPlayBothCell (secondRow.removeFromLeft (cell));
        layoutSwitchCell (secondRow.removeFromLeft (cell), groupBySourceToggle, groupBySourceLabel);
        layoutSwitchCell (secondRow.removeFromLeft (cell), groupByReceiverToggle, groupByReceiverLabel);
    }

    header.removeFromTop (4);
    auto buttons = header.removeFromTop (32);
    auto place = [] (juce::Rectangle<int>& row, juce::Component& c, int width)
    {
        c.setBounds (row.removeFromLeft (juce::jmin (width, row.getWidth())));
        row.removeFromLeft (juce::jmin (4, row.getWidth()));
    };

    if (oneButtonRow)
    {
        const auto b = juce::jmax (50, (w - 60) / 7);
        place (buttons, playSelectedButton, b);
        place (buttons, stopAllButton, b);
        place (buttons, favoritesFilterButton, 32);
        place (buttons, selectAllButton, b);
        place (buttons, deselectAllButton, b);
        place (buttons, deleteAllButton, b);
        place (buttons, deleteSelectedButton, b);
        exportSelectedButton.setBounds (buttons);
    }
    else
    {
        const auto b = (w - 48) / 4;
        place (buttons, playSelectedButton, b);
        place (buttons, stopAllButton, b);
        place (buttons, favoritesFilterButton, 32);
        place (buttons, selectAllButton, b);
        deselectAllButton.setBounds (buttons);
        header.removeFromTop (4);
        auto second = header.removeFromTop (32);
        const auto b2 = (w - 8) / 3;
        place (second, deleteAllButton, b2);
        place (second, deleteSelectedButton, b2);
        exportSelectedButton.setBounds (second);
    }

    if (logicHintLabel.isVisible())
    {
        area.removeFromTop (juce::jmin (4, area.getHeight()));
        logicHintLabel.setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    }

    area.removeFromTop (juce::jmin (4, area.getHeight()));
    generationsTable.setBounds (area);
}

//==============================================================================
void RightPanel::timerCallback()
{
    watchRegistry();

    updatePlayStopLook (followPlayingGeneration());
    updateCheckedCount();
}

void RightPanel::watchRegistry()
{
    const auto version = registryVersion (registry);
    if (version != lastRegistryVersion)
    {
        lastRegistryVersion = version;
        updateReceiverState();
    }

    if (registry.getReceivers().isEmpty())
    {
        ++emptyReceiverPolls;
        const auto routingSaved = SettingsManager::getInstance()->getReceiverModeEnabled (false);

        if ((hasSeenReceivers || routingSaved) && ! autoRecoveryDone && emptyReceiverPolls >= emptyPollsBeforeRecovery)
        {
            autoRecoveryDone = true;
            performReceiverRegistryRecovery ("auto-empty-registry", false);
        }
    }
    else
    {
        hasSeenReceivers = true;
        autoRecoveryDone = false;
        emptyReceiverPolls = 0;
    }
}

bool RightPanel::followPlayingGeneration()
{
    return generationsTable.getPlayback().followProcessor (showFavoritesOnly);
}

void RightPanel::updatePlayStopLook (bool showStop)
{
    const auto showsStopNow = playSelectedButton.getButtonText().startsWith ("Stop");

    if (showStop != showsStopNow)
    {
        if (showStop)
        {
            playSelectedButton.setButtonText ("Stop\nSelected");
            playSelectedButton.setIcon (BinaryData::icon_selected_stop_png, BinaryData::icon_selected_stop_pngSize);
        }
        else
        {
            playSelectedButton.setButtonText ("Play\nSelected");
            playSelectedButton.setIcon (BinaryData::icon_selected_play_png, BinaryData::icon_selected_play_pngSize);
        }
    }

    if (playSelectedButton.isPulsing() != showStop)
        playSelectedButton.setPulsing (showStop);
}

void RightPanel::updateCheckedCount()
{
    int ticked = 0;
    for (const auto& g : generationManager.getGenerations())
        ticked += g.isSelectedForPlay ? 1 : 0;

    setBulkButtonEnabled (deselectAllButton, ticked >= 1);
    setBulkButtonEnabled (exportSelectedButton, ticked >= 1);
    setBulkButtonEnabled (deleteSelectedButton, ticked >= 1 || deleteSelectedUndo.isOpen());

    const auto text = ticked == 0 ? juce::String ("Export\nSelected") : "Export\nSelected (" + juce::String (ticked) + ")";
    if (exportSelectedButton.getButtonText() != text)
        exportSelectedButton.setButtonText (text);
}

//==============================================================================
void RightPanel::updateReceiverState()
{
    const auto receivers = registry.getReceivers();
    const auto n = receivers.size();
    const auto c = registry.getActiveSlotCount();
    auto* log = OVLogger::getInstance();

    if (n >= 1)
    {
        hasSeenReceivers = true;
        emptyReceiverPolls = 0;
    }

    if (n != c)
        log->logDebug ("[RightPanel] Receiver count mismatch: getReceiverCount()=" + juce::String (c)
                       + ", getReceivers().size()=" + juce::String (n));

    receiverToggle.setAvailable (n >= 1);

    const auto hintWanted = juce::PluginHostType().isLogic() && n == 0;
    if (hintWanted != logicHintLabel.isVisible())
    {
        logicHintLabel.setVisible (hintWanted);
        resized();
    }

    groupByReceiverToggle.setAvailable (n >= 1);

    if (n == 0)
    {
        if (groupByReceiverToggle.getOn())
        {
            groupByReceiverToggle.setOn (false);
            if (generationsTable.getGroupingMode() == 2)
                generationsTable.setGroupingMode (0);
        }

        if (receiverToggle.getOn())
        {
            receiverToggle.setOn (false);
            generationsTable.setReceiverMode (false);
            receiverAutoEnableBlocked = false;
        }
    }
    else if (! receiverToggle.getOn() && ! receiverAutoEnableBlocked)
    {
        receiverToggle.setOn (true);
        generationsTable.setReceiverMode (true);
        receiverAutoEnableBlocked = true;
    }

    if (generationsTable.isReceiverMode())
    {
        const auto tableReceivers = generationsTable.registry.getReceivers();
        for (int i = 0; i < generationsTable.getNumRows(); ++i)
        {
            auto* row = generationsTable.getRow (i);
            if (row == nullptr || ! row->getReceiverChips().isVisible())
                continue;

            row->getReceiverChips().setReceivers (tableReceivers);
            row->getReceiverChips().setSelectedUuid (row->getTargetReceiverUuid());
            row->resized();
        }

        generationsTable.refreshReceiverDots();
    }

    log->logDebug ("Receivers updated, count: " + juce::String (n) + ", details: [" + describeReceivers (receivers)
                   + "], snapshot: " + registry.getDebugSnapshot());
}

void RightPanel::performReceiverRegistryRecovery (const juce::String& reason, bool hardReset)
{
    auto* log = OVLogger::getInstance();
    log->logInfo ("[RightPanel] Receiver recovery requested: " + reason + " | before=" + registry.getDebugSnapshot());

    registry.cleanupDeadReceivers();
    lastRegistryVersion = registryVersion (registry);
    log->logInfo ("[RightPanel] Receiver recovery after cleanup: " + registry.getDebugSnapshot());
    updateReceiverState();

    if (! hardReset || ! registry.getReceivers().isEmpty())
        return;

    // Only unclaimed slots are wiped, and no ring of those is written: their positions are
    // reset under the lock by the receiver that claims the slot next.
    juce::Array<int> wiped;
    ReceiverRegistryReset::wipeUnclaimedSlots (registry, reason, wiped);

    lastRegistryVersion = registryVersion (registry);
    log->logInfo ("[RightPanel] Receiver recovery after hard reset: " + registry.getDebugSnapshot());
    updateReceiverState();
}

//==============================================================================
void RightPanel::playOrStopSelected()
{
    generationsTable.getPlayback().playOrStopSelected();
}

void RightPanel::stopAll()
{
    generationsTable.getPlayback().stopAll();
}

void RightPanel::selectAll (bool shouldSelect)
{
    for (const auto& g : generationManager.getGenerations())
        if (auto* record = generationManager.findGeneration (g.id))
            record->isSelectedForPlay = shouldSelect;

    generationsTable.rebuildRows (false);
    updateCheckedCount();
}

void RightPanel::toggleFavoritesFilter()
{
    showFavoritesOnly = ! showFavoritesOnly;
    generationsTable.setShowFavoritesOnly (showFavoritesOnly);
    favoritesFilterButton.setActive (showFavoritesOnly);
    repaint();
}

//==============================================================================
void RightPanel::deselectAllGenerations()
{
    for (const auto& g : generationManager.getGenerations())
        if (auto* record = generationManager.findGeneration (g.id))
            record->isSelectedForPlay = false;
}

void RightPanel::deleteAllPressed()
{
    if (deleteAllUndo.isOpen())
        return deleteAllUndo.undoAndClose();

    bool hasFavourites = false;
    for (const auto& g : generationManager.getGenerations())
        hasFavourites = hasFavourites || g.isFavorite;

    if (! hasFavourites)
    {
        deleteAll (false);
        return;
    }

    if (confirmDeleteFavouritesForTesting != nullptr)
    {
        deleteAll (confirmDeleteFavouritesForTesting());
        return;
    }

    juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "Delete All",
                                           "Some generations are favourites. Delete the favourites too?", "Keep favourites",
                                           "Delete favourites too", "Cancel", this,
                                           juce::ModalCallbackFunction::create (
                                               [safe = juce::WeakReference<RightPanel> (this)] (int result)
                                               {
                                                   if (safe != nullptr && result != 0)
                                                       safe->deleteAll (result == 2);
                                               }));
}

void RightPanel::deleteAll (bool includeFavourites)
{
    processor.stopPlayback();
    processor.clearPendingGeneration();
    processor.stopMasterPhrase();

    if (generationManager.getNumGenerations() == 0)
        return;

    juce::StringArray ids;
    for (const auto& g : generationManager.getGenerations())
        if (includeFavourites || ! g.isFavorite)
            ids.add (g.id);

    // Only favourites, kept: nothing was deleted, so there is nothing to undo either.
    if (! deleteAllUndo.deleteGenerations (ids, "Delete All"))
        return;

    deselectAllGenerations();
    deleteAllUndo.openWindow();
}

void RightPanel::deleteSelectedPressed()
{
    if (deleteSelectedUndo.isOpen())
        return deleteSelectedUndo.undoAndClose();

    processor.stopPlayback();
    processor.clearPendingGeneration();

    juce::StringArray ids;
    for (const auto& g : generationManager.getGenerations())
        if (g.isSelectedForPlay)
            ids.add (g.id);

    if (ids.isEmpty())
        return;

    if (! deleteSelectedUndo.deleteGenerations (ids, ids.size() == 1 ? "Delete Generation" : "Delete Generations"))
        return;

    deselectAllGenerations();
    deleteSelectedUndo.openWindow();
}

//==============================================================================
void RightPanel::reportExport (const juce::String& text, bool failed)
{
    lastExportReport = text;
    OVLogger::getInstance()->logInfo ("RightPanel: " + text);

    if (failed && chooseExportFolderForTesting == nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export", text, "OK", this);
}

void RightPanel::exportSelected()
{
    if (tickedGenerations().isEmpty())
        return;

    if (chooseExportFolderForTesting != nullptr)
    {
        exportSelectedTo (chooseExportFolderForTesting());
        return;
    }

    const auto start = orvantis::platform::getDialogStartFolder (SettingsManager::getInstance()->getLastExportFolder ({}),
                                                                 orvantis::platform::UserFolder::downloads);

    exportChooser = std::make_unique<juce::FileChooser> ("Choose export folder", start, juce::String());
    exportChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [safe = juce::WeakReference<RightPanel> (this)] (const juce::FileChooser& chooser)
                                {
                                    if (safe == nullptr)
                                        return;

                                    const auto folder = chooser.getResult();
                                    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
                                        safe->exportSelectedTo (folder);
                                });
}

void RightPanel::exportSelectedTo (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    SettingsManager::getInstance()->setLastExportFolder (folder.getFullPathName());
    SettingsManager::getInstance()->save();

    const auto outcome = GenerationMidiExport::exportToFolder (tickedGenerations(), folder, processorRate());
    reportExport (outcome.describe (folder), ! outcome.failures.isEmpty());
}

void RightPanel::dragSelected()
{
    const auto ticked = tickedGenerations();
    if (ticked.isEmpty())
        return;

    const auto outcome = GenerationMidiExport::writeDragFiles (ticked, processorRate());

    if (! outcome.failures.isEmpty())
        reportExport ("Drag: " + juce::String (outcome.failures.size()) + " files could not be written: " + outcome.failures[0], true);

    if (outcome.written.isEmpty())
        return;

    juce::StringArray paths;
    for (const auto& f : outcome.written)
        paths.add (f.getFullPathName());

    OVLogger::getInstance()->logInfo ("Multi-MIDI drag: " + juce::String (paths.size()) + " files from "
                                      + outcome.written.getFirst().getParentDirectory().getFullPathName());
    juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, this);
}

void RightPanel::dragRow (const Generation& generation, const juce::MidiBuffer& loopMidi)
{
    const auto file = GenerationMidiExport::writeSingleDragFile (loopMidi, GenerationMidiExport::rateFor (generation, processorRate()),
                                                                 generation.generationTempo, generation.filename);
    if (file == juce::File())
    {
        reportExport ("Drag: the MIDI file could not be written", true);
        return;
    }

    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, true, this);
}

//==============================================================================
void RightPanel::showTestMidiMenu()
{
    juce::PopupMenu menu;

    for (int c = 0; c < 4; ++c)
    {
        if (c > 0)
            menu.addSeparator();

        for (int n = 1; n <= 3; ++n)
        {
            const auto id = c * 3 + n;
            menu.addItem (id, TestPatternFiles::categoryName (c) + " " + juce::String (n), TestPatternFiles::fileForId (id).existsAsFile());
        }
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&testButton),
                        [safe = juce::WeakReference<RightPanel> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->runTestMidiPattern (result);
                        });
}

void RightPanel::runTestMidiPattern (int id)
{
    if (id < 1 || ! showsTestControls())
        return;

    const auto name = TestPatternFiles::fileNameForId (id);
    const auto file = TestPatternFiles::fileForId (id);
    auto* log = OVLogger::getInstance();
    juce::MidiBuffer buffer;

    if (file.existsAsFile())
    {
        buffer = TestPatternFiles::load (file, processorRate());
        log->logInfo ("RightPanel: Loaded test MIDI: " + name + ", events=" + juce::String (buffer.getNumEvents()));
    }

    if (buffer.getNumEvents() == 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Test Pattern Error",
                                                "Could not load test MIDI file: " + name, "OK", this);
        return;
    }

    log->logInfo ("RightPanel: Running test pattern index " + juce::String (id - 1) + " (" + name + ") through shrinkexpand");
    testButton.setEnabled (false);

    auto params = std::make_unique<juce::DynamicObject>();
    params->setProperty ("expansionFactor", "1.5x");

    processor.executeAlgorithmsAsync (
        buffer, { "shrinkexpand" }, juce::var (params.release()),
        [safe = juce::WeakReference<RightPanel> (this)] (juce::Array<Generation> results)
        {
            if (safe == nullptr)
                return;

            safe->testButton.setEnabled (true);
            OVLogger::getInstance()->logInfo ("RightPanel: Test pattern generated " + juce::String (results.size()) + " results");

            if (results.isEmpty())
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Test Failed",
                                                        "No output was generated from the test pattern.", "OK", safe.get());
                return;
            }

            for (const auto& g : results)
                safe->processor.addGeneration (g);
        });
}

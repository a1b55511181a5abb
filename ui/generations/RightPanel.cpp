/*
 * Builds the generations panel and connects its switches and buttons to the table, the processor
 * and the settings. At construction each switch is set from its stored value and the effect is
 * applied by hand, because setting a toggle does not fire its callback. Later presses go through
 * the callbacks, which apply the change and write it to the settings at once. The switches must be
 * built before the buttons, since the Play Selected tooltip depends on the restored Live Mode
 * state.
 */
#include "ui/generations/RightPanel.h"

#include "core/engines/GenerationManager.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/generations/GenerationMidiExport.h"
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

bool readRootBool (const juce::String& key, bool defaultValue)
{
    auto* settings = SettingsManager::getInstance();
    // Held until the value has been converted and returned, because root may refer straight into
    // the shared configuration.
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
        // The inner scope ends this lock before save() runs, so the save does not happen while
        // this function holds it. If the configuration is not an object nothing is set, but save()
        // still runs.
        const juce::ScopedLock lock (settings->getLock());
        if (auto* object = settings->getConfigData().getDynamicObject())
            object->setProperty (key, value);
    }
    settings->save();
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
    // Timer callbacks arrive on the message thread, which is busy in this constructor, so no poll
    // can run before the buttons below are built.
    startTimer (pollIntervalMs);
    buildButtons();

    generationsTable.onRowMidiDrag = [this] (const Generation& generation, const juce::MidiBuffer& loop) { dragRow (generation, loop); };
    addAndMakeVisible (generationsTable);
}

RightPanel::~RightPanel()
{
    // Stopped before the members are destroyed, so no poll can reach a half-destroyed panel.
    stopTimer();
}

void RightPanel::setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, labelText);
    label.setFont (juce::Font (11.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    // A click on a label falls through to whatever lies behind it.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

// Every block follows the same order: label, callback and tooltip, then the stored state through
// setOn. As setOn stays silent, restoring a switch does not write the settings back, and the
// matching call to the table or processor has to be made here.
void RightPanel::buildSwitches()
{
    setUpLabel (receiverLabel, "Receiver\nPlugin");
    receiverToggle.onToggle = [this] (bool on)
    {
        generationsTable.setReceiverMode (on);
        saveSwitch ("receiverModeEnabled", on);
    };
    receiverToggle.onDoubleClick = [this] { performReceiverRegistryRecovery ("toggle-double-click", true); };

    // Restored without asking whether a receiver is present; updateReceiverState() at the end of
    // this method brings the switch in line with the registry.
    if (SettingsManager::getInstance()->getReceiverModeEnabled (false))
    {
        receiverToggle.setOn (true);
        generationsTable.setReceiverMode (true);
    }

    receiverAutoEnableBlocked = true;
    registry.cleanupDeadReceivers();
    OVLogger::getInstance()->logInfo ("[RightPanel] Initial receiver registry snapshot -> " + registry.getDebugSnapshot());
    // Read after the cleanup, so a version change caused by the cleanup itself is not taken for
    // news by the first poll.
    lastRegistryVersion = registryVersion (registry);
    addAndMakeVisible (receiverToggle);

    setUpLabel (dawSyncLabel, "DAW-Sync");
    // Comes before setTooltip because setAvailable installs the receiver tooltip, which would
    // overwrite this switch's own text. The same order holds for the switches below.
    dawSyncToggle.setAvailable (true);
    dawSyncToggle.setTooltip (
        "Align synced playback to DAW bar boundaries.\nLive Mode: row launches are bar-quantized; clips do not auto-launch.");
    dawSyncToggle.onToggle = [this] (bool on)
    {
        processor.setSyncToDawEnabled (on);
        saveSwitch ("syncToDAWEnabled", on);
    };
    dawSyncToggle.setOn (readRootBool ("syncToDAWEnabled", true));
    // Only an on state is pushed; with the setting off the processor keeps the state it already
    // has.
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
    // Does what the callback does except for saving and repainting, which a panel still under
    // construction does not need.
    if (liveModeToggle.getOn())
    {
        generationsTable.getPlayback().setLiveMode (true);
        applyLiveModeToPlaySelected (true);
    }
    addAndMakeVisible (liveModeToggle);

    // The icon asks for the state through this function instead of keeping a copy, so the toggle's
    // callback has to repaint it.
    playBothIcon.isActive = [this] { return playBothToggle.getOn(); };
    addAndMakeVisible (playBothIcon);
    setUpLabel (playBothLabel, "+Master");
    setUpLabel (logicHintLabel, logicHint);
    logicHintLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff8c00));
    // Needed because setUpLabel has just made the label visible.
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
    // The two grouping switches exclude each other. Turning one on clears the other through setOn,
    // which fires no callback, so the mode is set and saved once. The modes are 0 for none, 1 for
    // source and 2 for receiver; switching the active one off gives 0.
    groupBySourceToggle.onToggle = [this] (bool on)
    {
        if (on)
            groupByReceiverToggle.setOn (false);
        setGrouping (on ? 1 : 0);
    };
    addAndMakeVisible (groupBySourceToggle);

    setUpLabel (groupByReceiverLabel, "Group by\nReceiver");
    // Gets no setAvailable(true) like its neighbours, so it starts unavailable and ignores presses
    // until it is made available elsewhere.
    groupByReceiverToggle.setTooltip ("Group generations by receiver plugin");
    groupByReceiverToggle.onToggle = [this] (bool on)
    {
        if (on)
            groupBySourceToggle.setOn (false);
        setGrouping (on ? 2 : 0);
    };
    addAndMakeVisible (groupByReceiverToggle);

    const auto grouping = readRootInt ("groupingMode", 0);
    // Any other stored number leaves both switches off and the table's mode untouched.
    if (grouping == 1 || grouping == 2)
    {
        (grouping == 1 ? groupBySourceToggle : groupByReceiverToggle).setOn (true);
        // Calls the table directly, not setGrouping(), because a value that was just read need not
        // be saved again. The comparison skips a regrouping that would change nothing.
        if (generationsTable.getGroupingMode() != grouping)
            generationsTable.setGroupingMode (grouping);
    }

    // Comes last because it acts on switches that must already be built and restored.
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

    // With Live Mode restored as on, buildSwitches() has already set the tooltip that explains why
    // the button is disabled; setting the normal one here would replace it.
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
    // Adds the button without showing it, unlike the buttons above.
    addChildComponent (testButton);

    if (showsTestControls())
    {
        const auto assets = TestPatternFiles::assetsFolder();
        if (! assets.isDirectory())
            OVLogger::getInstance()->logDebug ("Test MIDI assets folder not found: " + assets.getFullPathName());
    }

    // These three act on ticked generations, so they start dimmed.
    setBulkButtonEnabled (deselectAllButton, false);
    setBulkButtonEnabled (deleteSelectedButton, false);
    setBulkButtonEnabled (exportSelectedButton, false);
}

void RightPanel::setBulkButtonEnabled (juce::Component& button, bool enabled)
{
    // Skips the work when nothing changes. The exact float comparison holds because JUCE keeps
    // alpha as a byte: 0.4 is stored as 102, and 102 / 255 reads back as the same 0.4f. A value
    // such as 0.45 becomes 115 and reads back as about 0.451, so it would never compare equal.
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
    // Saves the mode the table reports, not the one requested, so the setting matches what the
    // table really uses.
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
    // A rate of zero or less is replaced, so export and pattern loading always get a usable rate
    // if the fallback is positive.
    return rate > 0.0 ? rate : Generation::fallbackSampleRate;
}

// Returns copies in the manager's order, so the list stays usable when the manager's own list
// changes. Generations hidden by the favourites filter are included if they are ticked.
juce::Array<Generation> RightPanel::tickedGenerations() const
{
    juce::Array<Generation> ticked;
    for (const auto& g : generationManager.getGenerations())
        if (g.isSelectedForPlay)
            ticked.add (g);
    return ticked;
}

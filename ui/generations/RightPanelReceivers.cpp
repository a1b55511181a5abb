// What the generations panel follows on its timer: the receiver registry (with its recovery when
// it stays empty or is reset by hand), the playing selection and the ticked count.

#include "ui/generations/RightPanel.h"

#include "core/engines/GenerationManager.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/ReceiverNaming.h"
#include "ui/generations/ReceiverRegistryReset.h"

#include <BinaryData.h>

namespace
{
// Counted in consecutive timer ticks without a receiver; one sighting starts the count again.
constexpr int emptyPollsBeforeRecovery = 15;

// Slots count from 0 but are logged from 1, so slot 0 reads "#1".
juce::String describeReceivers (const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers)
{
    juce::StringArray parts;
    for (const auto& r : receivers)
        parts.add ("#" + juce::String (r.slot + 1) + " \"" + ReceiverNaming::displayName (r.name)
                   + "\" uuid=" + ReceiverNaming::displayUuid (r.uuid));
    return parts.joinIntoString (", ");
}
} // namespace

int RightPanel::registryVersion (const SharedReceiverRegistry& shared)
{
    // Without registry data the version reads as 0. The acquire load keeps the reads that follow
    // it from being moved ahead of it.
    const auto* data = shared.getData();
    return data != nullptr ? data->header.version.load (std::memory_order_acquire) : 0;
}

//==============================================================================
void RightPanel::timerCallback()
{
    watchRegistry();

    // followPlayingGeneration() returns whether the button should offer Stop, and that answer
    // drives its text, icon and pulse.
    updatePlayStopLook (followPlayingGeneration());
    updateCheckedCount();
}

// Two separate checks run per tick: a changed version triggers a full refresh, while the empty
// count advances even when the version stands still.
void RightPanel::watchRegistry()
{
    const auto version = registryVersion (registry);
    if (version != lastRegistryVersion)
    {
        // The version was read before the receivers are, so a bump that lands during the refresh
        // still differs on the next tick and triggers another one.
        lastRegistryVersion = version;
        updateReceiverState();
    }

    if (registry.getReceivers().isEmpty())
    {
        ++emptyReceiverPolls;
        // A saved receiver mode counts as a sign that receivers are expected, so recovery can run
        // even if none has been seen yet.
        const auto routingSaved = SettingsManager::getInstance()->getReceiverModeEnabled (false);

        // This fires on the 15th empty tick in a row, and once per empty spell: autoRecoveryDone
        // is cleared below only when a receiver is present. The recovery is the soft one, which
        // stops after the cleanup.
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
    // The button's text is the only record of its current look, so the Stop text must keep
    // starting with "Stop" and the Play text must not.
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

    // The pulse is compared on its own, so it is corrected even when the text already matches.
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
    // Delete stays enabled with nothing ticked while its undo is open, so the undo remains within
    // reach.
    setBulkButtonEnabled (deleteSelectedButton, ticked >= 1 || deleteSelectedUndo.isOpen());

    const auto text = ticked == 0 ? juce::String ("Export\nSelected") : "Export\nSelected (" + juce::String (ticked) + ")";
    // This runs on every timer tick, so the text is set only when the count has changed it, for
    // example to "Selected (3)" on the second line.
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

    // A mismatch is only logged; the decisions below all rest on n, the size of the list.
    if (n != c)
        log->logDebug ("[RightPanel] Receiver count mismatch: getReceiverCount()=" + juce::String (c)
                       + ", getReceivers().size()=" + juce::String (n));

    receiverToggle.setAvailable (n >= 1);

    const auto hintWanted = juce::PluginHostType().isLogic() && n == 0;
    // The layout reserves room for the hint only while it is visible, so a change needs a new
    // layout at once.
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
            // Only grouping mode 2 falls back to 0 when the last receiver goes; another mode is
            // left as it is.
            if (generationsTable.getGroupingMode() == 2)
                generationsTable.setGroupingMode (0);
        }

        if (receiverToggle.getOn())
        {
            receiverToggle.setOn (false);
            generationsTable.setReceiverMode (false);
            // Clearing the block lets the next receiver switch the mode on again. It happens only
            // if the toggle was still on, so one switched off earlier is not turned back on here
            // after an empty spell.
            receiverAutoEnableBlocked = false;
        }
    }
    else if (! receiverToggle.getOn() && ! receiverAutoEnableBlocked)
    {
        receiverToggle.setOn (true);
        generationsTable.setReceiverMode (true);
        // Switching on by itself happens once. Without this block, the next registry change would
        // undo a toggle the user had turned off.
        receiverAutoEnableBlocked = true;
    }

    if (generationsTable.isReceiverMode())
    {
        const auto tableReceivers = generationsTable.registry.getReceivers();
        for (int i = 0; i < generationsTable.getNumRows(); ++i)
        {
            // Rows without a component, or with hidden chips, are skipped. For the others the list
            // is set before the selected uuid, so the selection applies to the new receivers.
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

// Recovery goes in two stages: dead receivers are cleaned up first, and unclaimed slots are wiped
// only if `hardReset` is set and the list is still empty.
void RightPanel::performReceiverRegistryRecovery (const juce::String& reason, bool hardReset)
{
    auto* log = OVLogger::getInstance();
    log->logInfo ("[RightPanel] Receiver recovery requested: " + reason + " | before=" + registry.getDebugSnapshot());

    registry.cleanupDeadReceivers();
    // The version left by the cleanup is recorded as seen, so the next tick does not repeat the
    // refresh made here.
    lastRegistryVersion = registryVersion (registry);
    log->logInfo ("[RightPanel] Receiver recovery after cleanup: " + registry.getDebugSnapshot());
    updateReceiverState();

    if (! hardReset || ! registry.getReceivers().isEmpty())
        return;

    // Only unclaimed slots are wiped, and no ring of those is written: their positions are
    // reset under the lock by the receiver that claims the slot next.
    juce::Array<int> wiped;
    ReceiverRegistryReset::wipeUnclaimedSlots (registry, reason, wiped);

    // Recorded again for the same reason, since the wipe comes after the version stored above.
    lastRegistryVersion = registryVersion (registry);
    log->logInfo ("[RightPanel] Receiver recovery after hard reset: " + registry.getDebugSnapshot());
    updateReceiverState();
}

/*
 * Makes one pass over the registry slots under the registry lock, clearing those without a claim,
 * and then publishes the claimed count and a new version. Both early exits leave every slot as it
 * was, and the outcome tells the caller which one was taken.
 */
#include "ui/generations/ReceiverRegistryReset.h"

#include "receiver/registry/OrvantisSharedLog.h"
#include "receiver/registry/SharedReceiverRegistry.h"

ReceiverRegistryReset::Outcome ReceiverRegistryReset::wipeUnclaimedSlots (SharedReceiverRegistry& registry,
                                                                       const juce::String& reason, juce::Array<int>& wipedSlots)
{
    auto* records = registry.getData();
    if (records == nullptr)
        return Outcome::unmapped;

    const orvantis::platform::RegistryLock::ScopedHold hold (registry.getRegistryLock());
    if (! hold.isHeld())
    {
        OrvantisSharedLog::append ("DEBUG", "[SharedRegistry] HARD RESET skipped: could not acquire registry lock");
        return Outcome::lockNotTaken;
    }

    // Counted afresh rather than adjusted: if two slots are claimed, 2 is stored whatever the
    // header held before.
    int claimed = 0;
    for (unsigned int i = 0; i < (unsigned int) RegistryLayout::slotCount; ++i)
    {
        auto& slot = records->slots[i];

        // Re-checked under the lock: a receiver that registered meanwhile keeps its slot.
        if (slot.isClaimed())
        {
            ++claimed;
            continue;
        }

        slot.active.store (0, std::memory_order_release);
        slot.allNotesOffRequested.store (0, std::memory_order_relaxed);
        slot.heartbeatMs.store (0, std::memory_order_relaxed);

        for (auto& c : slot.uuid)
            c.store (0, std::memory_order_relaxed);
        for (auto& c : slot.name)
            c.store (0, std::memory_order_relaxed);

        SharedReceiverRegistry::getPidFilePath (i).deleteFile();
        // Numbers are appended without clearing the array first, and a slot that was already empty
        // is listed too.
        wipedSlots.add ((int) i);
    }

    records->header.count.store (claimed, std::memory_order_release);
    // Bumped after the slots and the count are written, so the new version stands for a finished
    // wipe.
    const auto version = records->header.bumpVersion();

    OrvantisSharedLog::append ("DEBUG", "[SharedRegistry] HARD RESET reason=" + reason + ", version=" + juce::String (version)
                                            + ", activeSlots=[" + registry.buildActiveSlotsSummary() + "]");
    return Outcome::wiped;
}

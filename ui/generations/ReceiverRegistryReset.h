#pragma once

#include <juce_core/juce_core.h>

class SharedReceiverRegistry;

/** The hard reset of the receiver registry that a user asks for when slots seem stuck: under
    the registry lock it clears every slot that no receiver claims (flags, heartbeat, uuid, name
    and process-id file) and counts the change. A claimed slot is never touched: the cleanup of
    dead receivers has already freed the ones whose receiver is gone, so what is still claimed
    under the lock belongs to a live receiver.

    The ring positions and sequences are left alone: the main side's audio thread is their only
    writer, and a receiver that claims a slot resets them under the lock before it reads. */
class ReceiverRegistryReset
{
public:
    ReceiverRegistryReset() = delete;

    enum class Outcome
    {
        wiped,
        lockNotTaken,
        unmapped
    };

    /** Wipes the unclaimed slots; `wipedSlots` receives their numbers. */
    static Outcome wipeUnclaimedSlots (SharedReceiverRegistry&, const juce::String& reason, juce::Array<int>& wipedSlots);
};

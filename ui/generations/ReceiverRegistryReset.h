#pragma once

#include <juce_core/juce_core.h>

class SharedReceiverRegistry;

/** The hard reset of the receiver registry that a user asks for when slots seem stuck: under
    the registry lock it clears every slot that no receiver claims (fields, rings, uuid, name and
    process-id file) and counts the change. A claimed slot is never touched: the cleanup of dead
    receivers has already freed the ones whose receiver is gone, so what is still claimed under
    the lock belongs to a live receiver. */
class ReceiverRegistryReset
{
public:
    ReceiverRegistryReset() = delete;

    enum class Outcome { wiped, lockNotTaken, unmapped };

    static Outcome wipeUnclaimedSlots (SharedReceiverRegistry&, const juce::String& reason);
};

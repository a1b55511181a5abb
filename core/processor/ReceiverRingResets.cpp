/*
 * Packs requests into one atomic word: resets in the low bits, silence requests 8 bits higher, the
 * counter step in bit 16.
 */
#include "core/processor/ReceiverRingResets.h"

void ReceiverRingResets::post (int slot, bool allNotesOff) noexcept
{
    if (slot < 0 || slot >= RegistryLayout::slotCount)
        return;

    const auto bit = 1u << (juce::uint32) slot;
    // Slot 2 with silence sets 0x404. Both bits go in with one operation, so the audio thread
    // cannot see one without the other.
    pending.fetch_or (allNotesOff ? (bit | (bit << silenceShift)) : bit, std::memory_order_acq_rel);
}

void ReceiverRingResets::postChangeCount() noexcept
{
    pending.fetch_or (changeCountBit, std::memory_order_acq_rel);
}

int ReceiverRingResets::servePosted (SharedReceiverRegistry& registry) noexcept
{
    // Takes and clears everything at once; later posts wait for the next call.
    const auto requests = pending.exchange (0, std::memory_order_acq_rel);
    int numReset = 0;

    for (int slot = 0; slot < RegistryLayout::slotCount; ++slot)
    {
        const auto bit = 1u << (juce::uint32) slot;
        if ((requests & bit) != 0 && registry.resetRing (slot, (requests & (bit << silenceShift)) != 0))
            ++numReset;
    }

    // Counted after the rings, so a panel that sees the new count finds them reset.
    if ((requests & changeCountBit) != 0)
        registry.countChange();

    return numReset;
}

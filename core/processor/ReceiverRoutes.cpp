/*
 * Ties each use of a receiver slot to its writer claim: claims are taken before resets are posted,
 * and send checks the claim again.
 */
#include "core/processor/ReceiverRoutes.h"

namespace
{
bool isReceiverSlot (int slot) noexcept
{
    return slot >= 0 && slot < RegistryLayout::slotCount;
}
} // namespace

bool ReceiverRoutes::claim (int slot)
{
    if (! isReceiverSlot (slot))
        return true;

    // Stamped before claiming, so releaseIdle measures idle time from this use.
    lastUsedMs[(size_t) slot] = juce::Time::getMillisecondCounter();
    return registry.claimWriter (slot);
}

std::vector<ReceiverRoutes::Stream> ReceiverRoutes::keepClaimed (const std::vector<Stream>& streams)
{
    std::vector<Stream> claimed;
    for (const auto& stream : streams)
        if (claim (stream.second))
            claimed.push_back (stream);
    return claimed;
}

void ReceiverRoutes::requestRingReset (int slot)
{
    if (isReceiverSlot (slot))
    {
        if (claim (slot))
            ringResets.post (slot, false);
        return;
    }

    // Only -1 means every slot; other values outside the range are ignored.
    if (slot != -1 || ! registry.isMapped())
        return;

    // Slots whose claim fails are passed over, yet the counter step is still posted.
    for (int s = 0; s < RegistryLayout::slotCount; ++s)
        if (registry.isSlotClaimed (s) && claim (s))
            ringResets.post (s, true);

    ringResets.postChangeCount();
}

void ReceiverRoutes::send (int slot, const juce::MidiBuffer& midi, juce::uint64 sequence) noexcept
{
    // The claim may have been given back since the route was arranged; the MIDI is then dropped.
    if (registry.holdsWriterClaim (slot))
        registry.sendMidi (slot, midi, sequence);
}

void ReceiverRoutes::requestAllNotesOff (int slot) noexcept
{
    if (isReceiverSlot (slot))
        registry.requestAllNotesOff (slot);
}

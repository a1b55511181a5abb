#pragma once

#include "core/processor/ReceiverRingResets.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

/** This instance's routes into receiver slots. A slot's ring has one writer: the instance writes
    it only while it holds the slot's writer claim, taken when a route to the slot is arranged
    and given back once nothing of the instance has used the slot for a while. Ring resets the
    message thread asks for are carried out by the audio thread, the rings' writer. */
class ReceiverRoutes
{
public:
    using Stream = std::pair<juce::MidiBuffer, int>;

    explicit ReceiverRoutes (SharedReceiverRegistry& registry) noexcept : registry (registry) {}

    //==============================================================================
    // Message thread.
    /** Takes (or keeps) the writer claim of receiver slot `slot`; true for the host output (-1)
        and for a slot this instance may write, false (with one log line) when another instance
        writes it. */
    bool claim (int slot);

    /** The streams whose destination could be claimed. */
    std::vector<Stream> keepClaimed (const std::vector<Stream>& streams);

    /** Asks the audio thread for a ring reset: of `slot` (0 to 4) without a silence request, or
        with -1 of every claimed slot with one, and then a step of the header's change counter. */
    void requestRingReset (int slot);

    /** Gives back the claims of slots that `isInUse` has not named for two seconds. */
    template <typename IsInUse>
    void releaseIdle (IsInUse&& isInUse)
    {
        // Long enough for a preview's note-off and an engine's closing notes to be written first.
        constexpr juce::uint32 idleMs = 2000;
        const auto now = juce::Time::getMillisecondCounter();

        for (int slot = 0; slot < RegistryLayout::slotCount; ++slot)
        {
            if (! registry.holdsWriterClaim (slot))
                continue;

            if (isInUse (slot))
                lastUsedMs[(size_t) slot] = now;
            else if (now - lastUsedMs[(size_t) slot].load() > idleMs)
                registry.releaseWriter (slot);
        }
    }

    //==============================================================================
    // Audio thread (any thread for the silence request).
    /** Writes `midi` into the ring of `slot` while this instance holds its claim. */
    void send (int slot, const juce::MidiBuffer& midi, juce::uint64 sequence) noexcept;

    /** Asks the receiver of a receiver slot to silence every note it sounded. */
    void requestAllNotesOff (int slot) noexcept;

    /** Carries out the posted ring resets, before the block writes any ring. */
    void serveRingResets() noexcept { ringResets.serve (registry); }

    /** Empties the ring of `slot` now, without a silence request (a direct start). */
    void resetRingNow (int slot) noexcept { registry.resetRing (slot, false); }

private:
    SharedReceiverRegistry& registry;
    ReceiverRingResets ringResets;
    std::array<std::atomic<juce::uint32>, RegistryLayout::slotCount> lastUsedMs {};
};

#pragma once

#include "receiver/registry/SharedReceiverRegistry.h"

#include <atomic>

/** Ring resets of receiver slots that the message thread asks for and the audio thread, the
    rings' only writer, carries out at the start of its next block, before it writes any ring.

    Requests made before that block merge: each slot is reset once, with a silence request when
    any of its requests asked for one. Lock-free and allocation-free on both sides. */
class ReceiverRingResets
{
public:
    /** Any thread: asks for a reset of `slot` (0 to 4), optionally with a silence request for its
        receiver. A slot outside 0 to 4 is ignored. */
    void post (int slot, bool allNotesOff) noexcept;

    /** Any thread: asks for one step of the registry header's change counter with the resets. */
    void postChangeCount() noexcept;

    /** Audio thread: carries out every posted reset through `registry` (a slot it does not hold
        the writer claim of is left to its writer) and returns how many rings were reset. Inline:
        most blocks find none posted. */
    int serve (SharedReceiverRegistry& registry) noexcept
    {
        return pending.load (std::memory_order_relaxed) == 0 ? 0 : servePosted (registry);
    }

    bool isPending() const noexcept { return pending.load (std::memory_order_acquire) != 0; }

private:
    int servePosted (SharedReceiverRegistry& registry) noexcept;

    static constexpr juce::uint32 silenceShift = 8;
    static constexpr juce::uint32 changeCountBit = 1u << 16;

    std::atomic<juce::uint32> pending { 0 };
};

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

/** The short lock that a block's engines take every block: it waits as juce::SpinLock does (a
    few tries, then yielding the thread), but is taken and given back inline, and gives back with
    a release store, where juce::SpinLock's sequentially consistent store costs a full barrier in
    every block. What it guards is only ever swapped or stepped while it is held. */
class BlockSpinLock
{
public:
    using ScopedLockType = juce::GenericScopedLock<BlockSpinLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<BlockSpinLock>;

    BlockSpinLock() noexcept = default;

    bool tryEnter() const noexcept
    {
        // Looked at before it is taken: a held lock is not written to while it is waited for.
        return ! held.load (std::memory_order_relaxed) && ! held.exchange (true, std::memory_order_acquire);
    }

    void enter() const noexcept
    {
        if (tryEnter())
            return;

        for (int i = 20; --i >= 0;)
            if (tryEnter())
                return;

        while (! tryEnter())
            std::this_thread::yield();
    }

    void exit() const noexcept { held.store (false, std::memory_order_release); }

private:
    mutable std::atomic<bool> held { false };

    JUCE_DECLARE_NON_COPYABLE (BlockSpinLock)
};

/*
 * Stores the uuid twice: as text under a spin lock, and as atomic words that copyUuid reads
 * without it. A counter guards the words: it is odd during a change and even afterwards, and a
 * copy counts only if it was even and unchanged throughout.
 */
#include "receiver/plugin/ReceiverIdentity.h"

#include <cstring>

juce::String ReceiverIdentity::getUuid() const
{
    const juce::SpinLock::ScopedLockType hold (textLock);
    return uuidText;
}

void ReceiverIdentity::setUuid (const juce::String& uuid)
{
    const auto length = juce::jmin (uuid.getNumBytesAsUTF8(), uuidCapacity);
    std::array<char, uuidCapacity> bytes {};
    std::memcpy (bytes.data(), uuid.toRawUTF8(), length);

    // Also keeps writers apart; two at once could make the counter even in mid-change.
    const juce::SpinLock::ScopedLockType hold (textLock);
    uuidText = juce::String::fromUTF8 (bytes.data(), (int) length);

    // Odd while the words change; a reader that sees the count move starts again.
    sequence.fetch_add (1, std::memory_order_relaxed);
    // Orders the odd count before the word stores, paired with the fence in copyUuid.
    std::atomic_thread_fence (std::memory_order_release);

    for (size_t i = 0; i < wordCount; ++i)
    {
        juce::uint64 word = 0;
        std::memcpy (&word, bytes.data() + i * sizeof (word), sizeof (word));
        uuidWords[i].store (word, std::memory_order_relaxed);
    }

    uuidLength.store ((juce::uint32) length, std::memory_order_relaxed);
    sequence.fetch_add (1, std::memory_order_release);
}

size_t ReceiverIdentity::copyUuid (UuidBuffer& out) const noexcept
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;

        std::array<juce::uint64, wordCount> words {};
        for (size_t i = 0; i < wordCount; ++i)
            words[i] = uuidWords[i].load (std::memory_order_relaxed);
        const auto length = uuidLength.load (std::memory_order_relaxed);

        // Keeps the loads above ahead of the second look at the counter, or a mix of old and new
        // words could pass.
        std::atomic_thread_fence (std::memory_order_acquire);

        if (sequence.load (std::memory_order_relaxed) != before)
            continue;

        std::memcpy (out.data(), words.data(), uuidCapacity);
        out[juce::jmin ((size_t) length, uuidCapacity)] = 0;
        return juce::jmin ((size_t) length, uuidCapacity);
    }

    out[0] = 0;
    return 0;
}

juce::String ReceiverIdentity::getDisplayName() const
{
    const juce::SpinLock::ScopedLockType hold (textLock);
    return displayName;
}

void ReceiverIdentity::setDisplayName (const juce::String& name)
{
    auto copy = name; // built outside the lock
    const juce::SpinLock::ScopedLockType hold (textLock);
    // The old text moves into `copy`, which is destroyed after the lock is released.
    std::swap (displayName, copy);
}

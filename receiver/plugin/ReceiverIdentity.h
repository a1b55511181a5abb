#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** A receiver's uuid and display name, replaced on the registry thread and the host's threads
    and read on every thread.

    The audio thread copies the uuid without a lock through a sequence counter (a reader that
    meets a change retries a few times and then reports no uuid for that block); everyone else
    reads copies under a short spin lock. */
class ReceiverIdentity
{
public:
    static constexpr size_t uuidCapacity = 32;

    /** Room for the uuid's bytes and a terminating zero. */
    using UuidBuffer = std::array<char, uuidCapacity + 1>;

    juce::String getUuid() const;

    /** Takes at most the first 32 bytes of `uuid`; receivers only ever hold 32-digit uuids. */
    void setUuid (const juce::String& uuid);

    /** Audio thread: copies the uuid into `out` and returns its length, 0 for none (also when a
        change kept the copy from settling). Lock-free, allocation-free. */
    size_t copyUuid (UuidBuffer& out) const noexcept;

    juce::String getDisplayName() const;
    void setDisplayName (const juce::String& name);

private:
    static constexpr size_t wordCount = uuidCapacity / sizeof (juce::uint64);

    mutable juce::SpinLock textLock;
    juce::String uuidText, displayName;

    std::atomic<juce::uint32> sequence { 0 };
    std::atomic<juce::uint32> uuidLength { 0 };
    std::array<std::atomic<juce::uint64>, wordCount> uuidWords {};
};

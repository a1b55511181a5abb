#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

/** The byte layout of the receiver registry file, shared by the main plug-in and every receiver
    on the machine. The file is mapped by each process; these records are laid over the mapping.
    Fields that cross threads or processes are atomics of the same width as the stored field. */
namespace RegistryLayout
{
constexpr int slotCount = 5;
constexpr std::uint32_t ringSize = 4096;
constexpr std::uint32_t recordHeaderSize = 6;
constexpr std::uint32_t maxMessageSize = 256;
constexpr std::size_t uuidFieldSize = 40;
constexpr std::size_t nameFieldSize = 32;
constexpr std::size_t fileSize = 21048;

/** The sample position that marks a wrap record: the writer continued at ring offset 0. */
constexpr std::int32_t wrapMarkerPosition = -1;
} // namespace RegistryLayout

/** The file's 8-byte header. */
struct RegistryHeader
{
    std::atomic<std::int32_t> version; ///< change counter, read for diagnostics only
    std::atomic<std::int32_t> count;   ///< number of claimed slots

    /** Adds one to the change counter and returns its new value. The file is shared memory any
        process may have damaged, so the counter can hold any value: it wraps, as the atomic
        addition itself does, instead of overflowing a signed sum. */
    std::int32_t bumpVersion() noexcept
    {
        const auto previous = version.fetch_add (1, std::memory_order_acq_rel);
        return static_cast<std::int32_t> (static_cast<std::uint32_t> (previous) + 1u);
    }
};

/** One of the five receiver slots. */
struct ReceiverSlot
{
    std::atomic<char> uuid[RegistryLayout::uuidFieldSize]; ///< zero-terminated, at most 39 bytes
    std::atomic<char> name[RegistryLayout::nameFieldSize]; ///< zero-terminated, at most 31 bytes
    std::atomic<std::uint8_t> active;               ///< bit 0 set: claimed
    std::atomic<std::uint8_t> allNotesOffRequested; ///< 1: the main plug-in asks for silence
    std::atomic<std::uint8_t> ringEpoch; ///< odd while the ring's writer resets it; +2 per reset
    std::uint8_t reserved[5];
    std::atomic<std::uint64_t> writeSequence; ///< main plug-in's block number of its latest write
    std::atomic<std::uint64_t> readSequence;  ///< the write sequence the receiver last drained
    std::atomic<std::int64_t> heartbeatMs;    ///< receiver's latest sign of life, ms since 1970
    std::atomic<std::uint32_t> writePos;      ///< ring offset of the next record to write
    std::atomic<std::uint32_t> readPos;       ///< ring offset of the oldest unread record
    std::uint8_t midiRing[RegistryLayout::ringSize];

    bool isClaimed() const noexcept { return (active.load (std::memory_order_acquire) & 1u) != 0; }
};

/** The whole file: the header followed by the five slots. */
struct RegistryData
{
    RegistryHeader header;
    ReceiverSlot slots[RegistryLayout::slotCount];
};

#if ! JUCE_LITTLE_ENDIAN
 #error "The registry file stores little-endian integers in place; this byte order is not handled."
#endif

static_assert (std::atomic<std::uint8_t>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free
                   && std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<char>::is_always_lock_free,
               "fields shared between processes must be lock-free atomics");
static_assert (sizeof (std::atomic<char>) == 1 && sizeof (std::atomic<std::int32_t>) == 4
                   && sizeof (std::atomic<std::int64_t>) == 8,
               "atomic fields must have the width of the stored field");
static_assert (std::is_standard_layout_v<RegistryHeader> && std::is_standard_layout_v<ReceiverSlot>
                   && std::is_standard_layout_v<RegistryData>,
               "records are laid over the mapped file");

static_assert (sizeof (RegistryHeader) == 8);
static_assert (offsetof (RegistryHeader, version) == 0);
static_assert (offsetof (RegistryHeader, count) == 4);

static_assert (sizeof (ReceiverSlot) == 4208);
static_assert (offsetof (ReceiverSlot, uuid) == 0);
static_assert (offsetof (ReceiverSlot, name) == 40);
static_assert (offsetof (ReceiverSlot, active) == 72);
static_assert (offsetof (ReceiverSlot, allNotesOffRequested) == 73);
static_assert (offsetof (ReceiverSlot, ringEpoch) == 74);
static_assert (offsetof (ReceiverSlot, reserved) == 75);
static_assert (offsetof (ReceiverSlot, writeSequence) == 80);
static_assert (offsetof (ReceiverSlot, readSequence) == 88);
static_assert (offsetof (ReceiverSlot, heartbeatMs) == 96);
static_assert (offsetof (ReceiverSlot, writePos) == 104);
static_assert (offsetof (ReceiverSlot, readPos) == 108);
static_assert (offsetof (ReceiverSlot, midiRing) == 112);

static_assert (offsetof (RegistryData, slots) == 8);
static_assert (sizeof (RegistryData) == RegistryLayout::fileSize);
static_assert (sizeof (RegistryData) == 8 + RegistryLayout::slotCount * 4208);

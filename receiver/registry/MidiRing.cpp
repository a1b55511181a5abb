#include "receiver/registry/MidiRing.h"

#include <cstring>

namespace
{
using RegistryLayout::maxMessageSize;
using RegistryLayout::recordHeaderSize;
using RegistryLayout::ringSize;

/** Positions beyond the ring (only a damaged file holds them) act as its end. */
juce::uint32 clampToRing (juce::uint32 offset) noexcept
{
    return juce::jmin (offset, ringSize);
}

bool hasRoomForHeader (juce::uint32 offset) noexcept
{
    return offset <= ringSize - recordHeaderSize;
}

void writeHeader (juce::uint8* ring, juce::uint32 offset, std::int32_t samplePosition, std::uint16_t size) noexcept
{
    std::memcpy (ring + offset, &samplePosition, sizeof (samplePosition));
    std::memcpy (ring + offset + 4, &size, sizeof (size));
}

void readHeader (const juce::uint8* ring, juce::uint32 offset, std::int32_t& samplePosition, std::uint16_t& size) noexcept
{
    std::memcpy (&samplePosition, ring + offset, sizeof (samplePosition));
    std::memcpy (&size, ring + offset + 4, sizeof (size));
}

bool isWritable (int messageSize) noexcept
{
    return messageSize >= 1 && messageSize <= (int) maxMessageSize;
}

/** How far the writer moves from `start` to place the block's writable messages, counting the
    bytes it skips at the ring's end. */
juce::uint32 distanceNeeded (juce::uint32 start, const juce::MidiBuffer& block, int& writable) noexcept
{
    juce::uint32 travelled = 0;
    auto p = start;
    writable = 0;

    for (const auto metadata : block)
    {
        if (! isWritable (metadata.numBytes))
            continue;

        const auto n = (juce::uint32) metadata.numBytes;

        if (MidiRing::mustWrapBefore (p, n))
        {
            travelled += ringSize - clampToRing (p);
            p = 0;
        }

        travelled += recordHeaderSize + n;
        p += recordHeaderSize + n;
        ++writable;
    }

    return travelled;
}
} // namespace

bool MidiRing::mustWrapBefore (juce::uint32 offset, juce::uint32 messageSize) noexcept
{
    // Written so that no sum can overflow, whatever a damaged file holds.
    return offset > ringSize || messageSize > ringSize - recordHeaderSize
        || ringSize - offset < recordHeaderSize + messageSize;
}

juce::uint32 MidiRing::freeSpace (juce::uint32 writePos, juce::uint32 readPos) noexcept
{
    const auto w = clampToRing (writePos);
    const auto r = clampToRing (readPos);
    const auto distance = r > w ? r - w : r < w ? ringSize - w + r : ringSize;

    // The writer never closes the gap completely: equal positions mean an empty ring.
    return distance - 1;
}

MidiRing::WriteOutcome MidiRing::write (ReceiverSlot& slot, const juce::MidiBuffer& block) noexcept
{
    WriteOutcome outcome;
    const auto readPos = slot.readPos.load (std::memory_order_acquire);
    const auto start = slot.writePos.load (std::memory_order_relaxed);

    int writable = 0;
    const auto needed = distanceNeeded (start, block, writable);
    outcome.messagesRejected = block.getNumEvents() - writable;

    if (writable == 0)
        return outcome;

    if (needed > freeSpace (start, readPos))
    {
        outcome.blockDropped = true;
        return outcome;
    }

    auto* ring = slot.midiRing;
    auto p = start;

    for (const auto metadata : block)
    {
        if (! isWritable (metadata.numBytes))
            continue;

        const auto n = (juce::uint32) metadata.numBytes;

        if (mustWrapBefore (p, n))
        {
            if (hasRoomForHeader (p))
                writeHeader (ring, p, RegistryLayout::wrapMarkerPosition, 0);
            p = 0;
        }

        writeHeader (ring, p, (std::int32_t) metadata.samplePosition, (std::uint16_t) n);
        std::memcpy (ring + p + recordHeaderSize, metadata.data, n);
        p += recordHeaderSize + n;
        ++outcome.recordsWritten;
    }

    slot.writePos.store (p, std::memory_order_release);
    return outcome;
}

void MidiRing::reset (ReceiverSlot& slot, bool allNotesOff) noexcept
{
    // A sequence lock with the writer as its only writer: odd while the fields change.
    const auto epoch = slot.ringEpoch.load (std::memory_order_relaxed);
    slot.ringEpoch.store ((std::uint8_t) ((epoch | 1u) & 0xffu), std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    slot.allNotesOffRequested.store (allNotesOff ? 1 : 0, std::memory_order_relaxed);
    slot.writeSequence.store (0, std::memory_order_relaxed);
    slot.readSequence.store (0, std::memory_order_relaxed);
    slot.writePos.store (0, std::memory_order_relaxed);
    slot.readPos.store (0, std::memory_order_relaxed);

    slot.ringEpoch.store ((std::uint8_t) (((epoch | 1u) + 1u) & 0xffu), std::memory_order_release);
}

MidiRing::DrainOutcome MidiRing::drain (ReceiverSlot& slot, RecordSink& sink) noexcept
{
    ReaderState state;
    return drain (slot, sink, state);
}

MidiRing::DrainOutcome MidiRing::drain (ReceiverSlot& slot, RecordSink& sink, ReaderState& state) noexcept
{
    DrainOutcome outcome;
    const auto epoch = slot.ringEpoch.load (std::memory_order_acquire);

    // An odd epoch in a damaged file would never settle: a reset is waited out for one pass.
    if ((epoch & 1u) != 0 && state.oddEpochWaitedOn != (int) epoch)
    {
        state.oddEpochWaitedOn = (int) epoch;
        return outcome;
    }

    const auto end = slot.writePos.load (std::memory_order_acquire);
    auto p = slot.readPos.load (std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);

    if (slot.ringEpoch.load (std::memory_order_relaxed) != epoch)
        return outcome; // the positions may be half reset; the next pass reads them whole

    if (state.epochKnown && state.epoch != epoch)
        p = 0; // our last store of readPos may have landed after the reset

    state.epoch = epoch;
    state.epochKnown = true;
    state.oddEpochWaitedOn = -1;

    if (p == end)
    {
        if (slot.readPos.load (std::memory_order_relaxed) != end)
            slot.readPos.store (end, std::memory_order_release);
        return outcome;
    }

    outcome.hadNewData = true;
    const auto* ring = slot.midiRing;
    bool wrapped = false;

    auto markCorrupt = [&] (juce::uint32 offsetAfterHeader, int size)
    {
        outcome.corrupted = true;
        outcome.corruptionOffset = offsetAfterHeader;
        outcome.corruptionSize = size;
    };

    // Each step moves forward or wraps, and a wrap is only taken once and only while the reader
    // is ahead of the writer's end: the loop ends within one lap of the ring.
    while (p != end)
    {
        const bool mayWrap = ! wrapped && p > end;

        if (! hasRoomForHeader (p))
        {
            if (! mayWrap)
            {
                markCorrupt (p, 0);
                break;
            }
            wrapped = true;
            p = 0;
            continue;
        }

        std::int32_t samplePosition = 0;
        std::uint16_t size = 0;
        readHeader (ring, p, samplePosition, size);

        if (samplePosition == RegistryLayout::wrapMarkerPosition && size == 0)
        {
            if (! mayWrap)
            {
                markCorrupt (p + recordHeaderSize, 0);
                break;
            }
            wrapped = true;
            p = 0;
            continue;
        }

        const auto recordEnd = p + recordHeaderSize + size;
        const bool badSize = size == 0 || size > maxMessageSize || recordEnd > ringSize;
        const bool pastPublishedEnd = p < end && recordEnd > end;

        if (badSize || pastPublishedEnd)
        {
            markCorrupt (p + recordHeaderSize, size);
            break;
        }

        sink.takeRecord (samplePosition, ring + p + recordHeaderSize, size);
        ++outcome.recordsTaken;
        p = recordEnd;
    }

    slot.readPos.store (end, std::memory_order_release);
    slot.readSequence.store (slot.writeSequence.load (std::memory_order_relaxed), std::memory_order_relaxed);
    return outcome;
}

/*
 * Moves log records through a byte ring in which a record may wrap at the end. A push checks the
 * size, takes the producer lock, reserves space, lays header, level and text end to end and
 * publishes them with one finishedWrite. popAll walks the ready bytes and uses the lengths in each
 * header to find the next record. Both sides address a record by a running offset, which copyIn
 * and copyOut map onto the two blocks the fifo hands out.
 */
#include "settings/RealtimeLogQueue.h"

RealtimeLogQueue::RealtimeLogQueue (int capacityInBytes) : fifo (capacityInBytes), ring ((size_t) capacityInBytes, true) {}

// With size1 = 20, ten bytes at offset 16 split into 4 at the end of the first block and 6 at
// start2. At offset 26 inFirst is clamped to 0 and the bytes begin at start2 + 6.
void RealtimeLogQueue::copyIn (int start1, int size1, int start2, int offset, const void* source, int numBytes) noexcept
{
    auto* bytes = static_cast<const char*> (source);

    const auto inFirst = juce::jlimit (0, numBytes, size1 - offset);
    if (inFirst > 0)
        std::memcpy (ring.get() + start1 + offset, bytes, (size_t) inFirst);

    if (numBytes > inFirst)
        std::memcpy (ring.get() + start2 + juce::jmax (0, offset - size1), bytes + inFirst, (size_t) (numBytes - inFirst));
}

void RealtimeLogQueue::copyOut (int start1, int size1, int start2, int offset, void* destination, int numBytes) const noexcept
{
    auto* bytes = static_cast<char*> (destination);

    const auto inFirst = juce::jlimit (0, numBytes, size1 - offset);
    if (inFirst > 0)
        std::memcpy (bytes, ring.get() + start1 + offset, (size_t) inFirst);

    if (numBytes > inFirst)
        std::memcpy (bytes + inFirst, ring.get() + start2 + juce::jmax (0, offset - size1), (size_t) (numBytes - inFirst));
}

bool RealtimeLogQueue::push (juce::int64 timeMillis, const juce::String& level, const juce::String& message) noexcept
{
    // JUCE keeps its strings as UTF-8 here, so the raw bytes come without a conversion.
    return push (timeMillis, level, message.toRawUTF8(), (int) message.getNumBytesAsUTF8());
}

bool RealtimeLogQueue::push (juce::int64 timeMillis, const juce::String& level, const char* messageUtf8, int numBytes) noexcept
{
    const auto levelBytes = level.getNumBytesAsUTF8();
    const auto messageBytes = (size_t) juce::jmax (0, numBytes);
    const auto total = sizeof (RecordHeader) + levelBytes + messageBytes;

    // AbstractFifo keeps one byte unused to tell full from empty, so a record as large as the ring
    // could never fit; it is refused before the lock.
    if (total >= (size_t) fifo.getTotalSize())
    {
        ++dropped;
        return false;
    }

    const juce::SpinLock::ScopedLockType producers (producerLock);

    // Checked under the lock, since another producer could take the space between the check and
    // the write.
    if ((size_t) fifo.getFreeSpace() < total)
    {
        ++dropped;
        return false;
    }

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite ((int) total, start1, size1, start2, size2);

    const RecordHeader header { timeMillis, (juce::uint32) levelBytes, (juce::uint32) messageBytes };
    copyIn (start1, size1, start2, 0, &header, (int) sizeof (header));
    copyIn (start1, size1, start2, (int) sizeof (header), level.toRawUTF8(), (int) levelBytes);
    copyIn (start1, size1, start2, (int) (sizeof (header) + levelBytes), messageUtf8, (int) messageBytes);

    // Until this call the reader sees none of the bytes copied above.
    fifo.finishedWrite (size1 + size2);
    return true;
}

int RealtimeLogQueue::popAll (const std::function<void (juce::int64, const juce::String&, const juce::String&)>& writeLine)
{
    const juce::ScopedLock reader (readerLock);

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

    const auto available = size1 + size2;
    int offset = 0, lines = 0;

    while (available - offset >= (int) sizeof (RecordHeader))
    {
        RecordHeader header {};
        copyOut (start1, size1, start2, offset, &header, (int) sizeof (header));

        const auto textBytes = (int) (header.levelBytes + header.messageBytes);
        if (available - offset - (int) sizeof (header) < textBytes)
            break; // cannot happen: records are published whole

        // Never sized to 0, so data() is usable for a record without text.
        scratch.resize ((size_t) juce::jmax (1, textBytes));
        copyOut (start1, size1, start2, offset + (int) sizeof (header), scratch.data(), textBytes);

        const auto level = juce::String::fromUTF8 (scratch.data(), (int) header.levelBytes);
        const auto message = juce::String::fromUTF8 (scratch.data() + header.levelBytes, (int) header.messageBytes);

        offset += (int) sizeof (header) + textBytes;
        ++lines;

        writeLine (header.timeMillis, level, message);
    }

    // The space is released in one go after the last line was handed out, so producers cannot
    // overwrite bytes still being read.
    fifo.finishedRead (offset);
    return lines;
}

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

/** The log lines of real-time threads, on their way to the file.

    A preallocated byte ring (juce::AbstractFifo) of whole records: the time of the call, the
    level and the message, copied in by `push` without allocating, opening a file or waiting on
    a lock a writer could hold (producers only exclude each other, with a short spin lock). A
    record is visible to the reader only once it is complete. A line that does not fit is
    dropped and counted. One reader at a time takes the lines out in the order they came. */
class RealtimeLogQueue
{
public:
    explicit RealtimeLogQueue (int capacityInBytes = 1 << 17);

    /** Copies the line in; false (and counted as dropped) when the ring has no room for it. */
    bool push (juce::int64 timeMillis, const juce::String& level, const juce::String& message) noexcept;

    /** The same for a message given as `numBytes` UTF-8 bytes (a line built on the stack). */
    bool push (juce::int64 timeMillis, const juce::String& level, const char* messageUtf8, int numBytes) noexcept;

    /** Hands every complete line, oldest first, to `writeLine`. Returns how many were read. */
    int popAll (const std::function<void (juce::int64 timeMillis, const juce::String& level, const juce::String& message)>& writeLine);

    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

    /** Lines dropped since the last call. */
    juce::uint32 takeDroppedCount() noexcept { return dropped.exchange (0); }

private:
    struct RecordHeader
    {
        juce::int64 timeMillis;
        juce::uint32 levelBytes;
        juce::uint32 messageBytes;
    };

    void copyIn (int start1, int size1, int start2, int offset, const void* source, int numBytes) noexcept;
    void copyOut (int start1, int size1, int start2, int offset, void* destination, int numBytes) const noexcept;

    juce::AbstractFifo fifo;
    juce::HeapBlock<char> ring;
    juce::SpinLock producerLock;
    juce::CriticalSection readerLock;
    std::vector<char> scratch;
    std::atomic<juce::uint32> dropped { 0 };
};

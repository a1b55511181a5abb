#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Owned objects handed from one thread to another: prepared work from the message thread to the
    audio thread, or what the audio thread lets go back to the message thread that destroys it.

    A bounded single-producer, single-consumer queue over slots allocated once, at construction:
    pushing and popping only move owning pointers, so neither side touches the heap. A push into a
    full queue hands the object back to its caller rather than dropping or destroying it; the
    caller keeps it and tries again later. Only one thread pushes at a time and only one pops.
*/
template <typename Object> class HandOffQueue
{
public:
    using ObjectPtr = std::unique_ptr<Object>;

    explicit HandOffQueue (int capacity) : fifo (capacity + 1), slots ((size_t) capacity + 1) {}

    /** Moves `object` into the queue; when the queue is full, leaves it with the caller and
        returns false (producer). */
    bool push (ObjectPtr& object) noexcept
    {
        if (object == nullptr)
            return true;

        auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;

        slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = std::move (object);
        return true;
    }

    /** Moves `object` onto a way back that is sized never to fill (producer, on the audio thread).
        Should it be full all the same, the object is kept alive rather than destroyed there. */
    void pushOrKeepAlive (ObjectPtr object) noexcept
    {
        if (push (object))
            return;

        jassertfalse;
        object.release();
    }

    /** The oldest object, or nullptr when the queue is empty (consumer). */
    ObjectPtr pop() noexcept
    {
        // An empty queue is only looked at: taking a read scope would write the read position
        // back, a store into a line the producer reads, once per block on the audio thread.
        if (fifo.getNumReady() == 0)
            return nullptr;

        auto scope = fifo.read (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return nullptr;

        return std::move (slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)]);
    }

    /** Destroys every object pushed so far; on the message thread, outside any lock the
        producer takes (consumer). */
    int releaseAll()
    {
        int released = 0;
        while (auto object = pop())
        {
            object.reset();
            ++released;
        }
        return released;
    }

    int getNumWaiting() const noexcept { return fifo.getNumReady(); }
    int getFreeRoom() const noexcept { return fifo.getFreeSpace(); }

private:
    juce::AbstractFifo fifo;
    std::vector<ObjectPtr> slots;

    JUCE_DECLARE_NON_COPYABLE (HandOffQueue)
};

#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Objects the audio thread lets go, carried to the message thread that destroys them.

    A bounded single-producer, single-consumer queue over slots allocated once, at construction:
    pushing and popping only move owning pointers, so neither side touches the heap. A push into a
    full queue hands the object back to its caller rather than dropping or destroying it; the
    caller keeps it and tries again later. Only one thread pushes at a time and only one pops.
*/
template <typename Object>
class ReleaseQueue
{
public:
    using ObjectPtr = std::unique_ptr<Object>;

    explicit ReleaseQueue (int capacity) : fifo (capacity + 1), slots ((size_t) capacity + 1) {}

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

    /** Destroys every object pushed so far, outside any lock the producer takes (consumer). */
    int releaseAll()
    {
        int released = 0;

        for (;;)
        {
            ObjectPtr object;
            {
                auto scope = fifo.read (1);
                if (scope.blockSize1 + scope.blockSize2 < 1)
                    return released;

                object = std::move (slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)]);
            }

            object.reset();
            ++released;
        }
    }

    int getNumWaiting() const noexcept { return fifo.getNumReady(); }
    int getFreeRoom() const noexcept { return fifo.getFreeSpace(); }

private:
    juce::AbstractFifo fifo;
    std::vector<ObjectPtr> slots;

    JUCE_DECLARE_NON_COPYABLE (ReleaseQueue)
};

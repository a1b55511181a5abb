#pragma once

#include <array>
#include <memory>

class PlaybackEngine;

/** The engines of the parallel streams and live clips, one per destination: slot -1 is the host's
    MIDI output, 0 to 4 are receiver slots. Walked in ascending slot order.

    A fixed table rather than a map, so that the audio thread can add and remove entries without
    touching the heap. The processor guards it with its stream engines' lock.
*/
class StreamEngineTable
{
public:
    static constexpr int firstSlot = -1;
    static constexpr int lastSlot = 4;
    static constexpr int numSlots = lastSlot - firstSlot + 1;

    StreamEngineTable();
    ~StreamEngineTable();

    static bool isValidSlot (int slot) noexcept { return slot >= firstSlot && slot <= lastSlot; }

    /** True for the slots 0 to 4 that a receiver plays; false for the host output. */
    static bool isReceiverSlot (int slot) noexcept { return slot >= 0 && slot <= lastSlot; }

    /** The position of a valid slot in arrays with one entry per slot, in ascending slot order. */
    static size_t indexOf (int slot) noexcept { return (size_t) (slot - firstSlot); }

    /** The engine of `slot`, or nullptr. Inline: the blocks ask it for every slot. */
    PlaybackEngine* get (int slot) const noexcept { return isValidSlot (slot) ? engines[indexOf (slot)].get() : nullptr; }

    /** Puts `engine` under `slot` and hands back the engine it replaces. */
    std::unique_ptr<PlaybackEngine> exchange (int slot, std::unique_ptr<PlaybackEngine> engine) noexcept;

    /** Takes the engine of `slot` out of the table. */
    std::unique_ptr<PlaybackEngine> take (int slot) noexcept { return exchange (slot, nullptr); }

    bool empty() const noexcept;

    /** Calls `f (slot, engine)` for every entry that holds an engine, in ascending slot order. */
    template <typename Function> void forEach (Function&& f) const
    {
        for (int slot = firstSlot; slot <= lastSlot; ++slot)
            if (auto* engine = get (slot))
                f (slot, *engine);
    }

private:
    std::array<std::unique_ptr<PlaybackEngine>, (size_t) numSlots> engines;
};

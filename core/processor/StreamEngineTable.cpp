/*
 * Swaps engines in and out of a fixed array by slot, handing ownership of the previous one to the
 * caller.
 */
#include "core/processor/StreamEngineTable.h"

#include "core/engines/PlaybackEngine.h"

StreamEngineTable::StreamEngineTable() = default;
StreamEngineTable::~StreamEngineTable() = default;

std::unique_ptr<PlaybackEngine> StreamEngineTable::exchange (int slot, std::unique_ptr<PlaybackEngine> engine) noexcept
{
    // An invalid slot hands the given engine straight back, so it is not lost.
    if (! isValidSlot (slot))
        return engine;

    auto& entry = engines[indexOf (slot)];
    std::swap (entry, engine);
    return engine;
}

bool StreamEngineTable::empty() const noexcept
{
    for (const auto& engine : engines)
        if (engine != nullptr)
            return false;
    return true;
}

#pragma once

#include "core/processor/HostTransportReader.h"
#include "core/engines/PlaybackEngine.h"
#include "core/processor/StreamEngineSet.h"
#include "receiver/registry/SharedReceiverRegistry.h"

#include <optional>

/** Where the panels' playheads stand: the progress and time of an engine as its listener hears
    it, which for a receiver lags the render by the blocks the receiver has not drained yet.

    Any thread; the stream engines are read under their set's lock, the rest from atomics. */
class PlayheadQueries
{
public:
    PlayheadQueries (const HostTransportReader& transport, const SharedReceiverRegistry& registry, StreamEngineSet& streams) noexcept
        : transport (transport), registry (registry), streams (streams)
    {
    }

    /** Blocks by which the listener of `slot` lags the render: 0 for the host output, up to 2
        for a receiver (1 until the receiver has drained a block). */
    int blocksBehindForSlot (int slot) const;

    /** The progress (0 to 1) and the time (seconds into its loop) of `engine` heard on `slot`. */
    float progressOf (int slot, const PlaybackEngine& engine) const;
    double timeOf (int slot, const PlaybackEngine& engine) const;

    /** The same of the first playing stream engine in slot order; -1 when none plays. */
    float firstStreamProgress() const;
    double firstStreamTime() const;

    /** The same of the stream engine of `slot` while it plays; nothing otherwise. */
    std::optional<float> streamProgress (int slot) const;
    std::optional<double> streamTime (int slot) const;

private:
    template <typename Value, typename Measure>
    Value measureFirstPlayingStream (Measure measure) const;

    template <typename Value, typename Measure>
    std::optional<Value> measureStream (int slot, Measure measure) const;

    const HostTransportReader& transport;
    const SharedReceiverRegistry& registry;
    StreamEngineSet& streams;
};

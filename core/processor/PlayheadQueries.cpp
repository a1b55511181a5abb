/*
 * Works out how far each playhead stands for the listener, not for the renderer. A slot first
 * becomes a lag in blocks, and that lag then corrects an engine's progress or time. The stream
 * queries hold the stream set's lock while they search and measure, so the engine reference stays
 * in the table until the result is taken.
 */
#include "core/processor/PlayheadQueries.h"

#include <cmath>

namespace
{
double usableRate (double rate) noexcept
{
    return (rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0;
}

} // namespace

int PlayheadQueries::blocksBehindForSlot (int slot) const
{
    if (slot < 0)
        return 0;

    // With the counter at 10 and the receiver at 9 the lag is 1; at 5 the difference of 5 is cut
    // to 2; at 11, read just after the counter, -1 becomes 0.
    const auto counter = transport.getBlockCount();
    juce::uint64 consumed = 0;
    if (const auto* data = registry.getData(); data != nullptr && StreamEngineTable::isReceiverSlot (slot))
        consumed = data->slots[slot].readSequence.load();

    if (! StreamEngineTable::isReceiverSlot (slot) || counter == 0 || consumed == 0)
        return 1;

    return (int) juce::jlimit<juce::int64> (0, 2, (juce::int64) counter - (juce::int64) consumed);
}

float PlayheadQueries::progressOf (int slot, const PlaybackEngine& engine) const
{
    return engine.getCurrentProgress (blocksBehindForSlot (slot));
}

double PlayheadQueries::timeOf (int slot, const PlaybackEngine& engine) const
{
    const int behind = blocksBehindForSlot (slot);
    const auto blockSize = juce::jmax (0, engine.lastBlockSize.load());
    // Goes back one block more than the lag. At position 48000 with blocks of 480, a lag of 1
    // gives 47040, which is 0.98 s at 48 kHz and 0.49 s at a tempo scale of 2.
    const auto position = juce::jmax<juce::int64> (0, engine.currentSamplePosition.load() - (juce::int64) (behind + 1) * blockSize);
    const double scale = engine.tempoScale.load();
    return (double) position / usableRate (engine.sampleRate.load()) / (scale > 0.0 ? scale : 1.0);
}

template <typename Value, typename Measure>
Value PlayheadQueries::measureFirstPlayingStream (Measure measure) const
{
    auto engines = streams.lock();
    Value value = Value (-1);
    bool found = false;

    engines.forEach ([&] (int slot, const PlaybackEngine& engine)
    {
        if (! found && engine.isPlaying.load())
        {
            // The walk cannot be broken off, so this flag keeps later playing engines from
            // replacing the first one's value.
            found = true;
            value = measure (slot, engine);
        }
    });

    return value;
}

template <typename Value, typename Measure>
std::optional<Value> PlayheadQueries::measureStream (int slot, Measure measure) const
{
    auto engines = streams.lock();
    if (const auto* engine = engines.get (slot); engine != nullptr && engine->isPlaying.load())
        return measure (slot, *engine);
    return std::nullopt;
}

float PlayheadQueries::firstStreamProgress() const
{
    return measureFirstPlayingStream<float> ([this] (int slot, const PlaybackEngine& engine) { return progressOf (slot, engine); });
}

double PlayheadQueries::firstStreamTime() const
{
    return measureFirstPlayingStream<double> ([this] (int slot, const PlaybackEngine& engine) { return timeOf (slot, engine); });
}

std::optional<float> PlayheadQueries::streamProgress (int slot) const
{
    return measureStream<float> (slot, [this] (int s, const PlaybackEngine& engine) { return progressOf (s, engine); });
}

std::optional<double> PlayheadQueries::streamTime (int slot) const
{
    return measureStream<double> (slot, [this] (int s, const PlaybackEngine& engine) { return timeOf (s, engine); });
}

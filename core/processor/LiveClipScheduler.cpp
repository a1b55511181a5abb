#include "core/processor/LiveClipScheduler.h"

#include "core/engines/TimingLimits.h"
#include "core/processor/BarGrid.h"
#include "core/processor/LiveLoopMerger.h"
#include "settings/LogLineBuilder.h"
#include "settings/OVLogger.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
double usableRate (double rate) noexcept
{
    return (rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0;
}

using Line = LogLineBuilder;
} // namespace

LiveClipScheduler::Order::~Order()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        ++destroyedOnMessageThread;
    else
        ++destroyedElsewhere;
}

LiveClipScheduler::LiveClipScheduler (Context c) : context (c) {}

LiveClipScheduler::~LiveClipScheduler()
{
    // The orders go before the counts they report to.
    for (auto& order : pendingOrders)
        order.reset();
    for (auto& order : unsentOrders)
        order.reset();
    sentOrders.releaseAll();
    usedOrders.releaseAll();
}

//==============================================================================
// Message thread.

void LiveClipScheduler::forgetEverything()
{
    clearClips();
    clearClipsIfAsked();

    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        buildAgainSerial[StreamEngineTable::indexOf (slot)] = 0;
        callOffOrders (slot);
    }
}

void LiveClipScheduler::clearClipsIfAsked()
{
    if (clearAsked.exchange (false))
        clipsById.clear();
}

void LiveClipScheduler::setClip (const LiveClipState& clip)
{
    clearClipsIfAsked();
    clipsById.insert_or_assign (clip.generationId, clip);
    rebuildSlot (clip.slot, false);
}

void LiveClipScheduler::removeClip (const juce::String& generationId)
{
    clearClipsIfAsked();

    const auto found = clipsById.find (generationId);
    if (found == clipsById.end())
        return;

    const int slot = found->second.slot;
    clipsById.erase (found);
    rebuildSlot (slot, false);
}

bool LiveClipScheduler::isClipPlaying (const juce::String& generationId) const
{
    return ! clearAsked.load() && clipsById.find (generationId) != clipsById.end();
}

int LiveClipScheduler::countClipsForSlot (int slot) const
{
    if (clearAsked.load())
        return 0;

    int count = 0;
    for (const auto& entry : clipsById)
        count += entry.second.slot == slot ? 1 : 0;
    return count;
}

int LiveClipScheduler::getNumClips() const
{
    return clearAsked.load() ? 0 : (int) clipsById.size();
}

std::optional<LiveClipState> LiveClipScheduler::getClip (const juce::String& generationId) const
{
    if (clearAsked.load())
        return std::nullopt;

    if (const auto found = clipsById.find (generationId); found != clipsById.end())
        return found->second;
    return std::nullopt;
}

LiveClipScheduler::ClipList LiveClipScheduler::clipsForSlot (int slot) const
{
    ClipList clips;
    for (const auto& [id, clip] : clipsById)
        if (clip.slot == slot)
            clips.push_back (&clip);
    return clips;
}

void LiveClipScheduler::rebuildSlot (int slot, bool immediate)
{
    if (! StreamEngineTable::isValidSlot (slot))
        return;

    // Read before the clips are looked at: a stop that clears them after this point finds the
    // order made from them out of date and empties the slot instead.
    const auto cleared = timesCleared.load();
    clearClipsIfAsked();

    const auto clips = clipsForSlot (slot);
    if (clips.empty())
    {
        emptySlot (slot);
        return;
    }

    const double hostBpm = context.hostTempo.load();

    bool slotPlaying = false;
    bool otherPlaying = false;
    juce::int64 otherPosition = 0;
    {
        auto engines = context.streamSet.lock();
        auto* own = engines.get (slot);
        slotPlaying = own != nullptr && own->isPlaying.load();

        engines.forEach (
            [&] (int other, PlaybackEngine& engine)
            {
                if (! otherPlaying && other != slot && engine.isPlaying.load())
                {
                    otherPlaying = true;
                    otherPosition = engine.currentSamplePosition.load();
                }
            });
    }

    if (! immediate && ! slotPlaying)
    {
        if (context.syncToDaw.load() && context.transport.isHostPlaying())
        {
            auto order = makeOrder (slot, clips, cleared);
            order->due = Due::atBarLine;
            queueOrder (std::move (order));
            OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " queued for next bar (DAW Sync)");
            return;
        }

        const double sampleRate = context.currentSampleRate.load();
        if (otherPlaying && sampleRate > 0.0 && hostBpm > 0.0)
        {
            const auto bar = std::llround ((60.0 / hostBpm) * 4.0 * sampleRate);
            if (bar > 0)
            {
                const auto now = runningSampleCount.load();
                const auto phase = ((otherPosition % bar) + bar) % bar;
                auto order = makeOrder (slot, clips, cleared);
                order->due = Due::atSample;
                order->targetSample = now + bar - phase;
                queueOrder (std::move (order));
                OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " phase-align queued, defer "
                                                         << Line::fixed ((double) (bar - phase) / sampleRate, 3) << "s");
                return;
            }
        }
    }

    rebuildAtOnce (slot, clips, cleared);
}

LiveClipScheduler::OrderPtr LiveClipScheduler::makeOrder (int slot, const ClipList& clips, std::uint64_t cleared)
{
    auto order = std::make_unique<Order> (ordersDestroyedOnMessageThread, ordersDestroyedElsewhere);
    ++ordersMade;
    order->slot = slot;
    order->serial = ++lastSerial;
    order->clipsCleared = cleared;
    order->numClips = (int) clips.size();

    std::vector<LiveLoopMerger::Clip> sources;
    for (const auto* clip : clips)
        sources.push_back ({ &clip->midi, clip->loopLengthSeconds, clip->sampleRate });

    const double rate = usableRate (context.currentSampleRate.load());
    const auto merged = LiveLoopMerger::merge (sources, rate);
    if (merged.windowSeconds <= 0.0 || clips.empty())
        return order;

    order->windowSeconds = merged.windowSeconds;
    order->tempo = clips.front()->tempo;
    order->engine = context.streamSet.makeEngine (rate);
    order->engine->playWithLoopRegion (merged.midi, 0.0, order->windowSeconds, order->tempo, context.hostTempo.load());
    return order;
}

void LiveClipScheduler::rebuildAtOnce (int slot, const ClipList& clips, std::uint64_t cleared)
{
    const auto index = StreamEngineTable::indexOf (slot);
    auto order = makeOrder (slot, clips, cleared);
    queuedSerial[index] = 0;
    unsentOrders[index].reset();

    juce::int64 preserved = 0;
    const auto outcome = apply (*order, preserved);

    // The rate changed while it was built: the next turn builds it again.
    if (outcome == Outcome::madeForAnotherRate)
    {
        queuedSerial[index] = order->serial;
        buildAgainSerial[index] = order->serial;
    }

    logOutcome (outcome, *order, preserved);

    // Leaves with the run the slot's engine played until now, outside the engines' lock.
    order.reset();
}

void LiveClipScheduler::queueOrder (OrderPtr order)
{
    const auto index = StreamEngineTable::indexOf (order->slot);

    // Every older order of the slot, on its way or waiting, is overtaken by this one.
    wantedSerial[index] = order->serial;
    queuedSerial[index] = order->serial;

    // An older order that never left this thread goes at once.
    unsentOrders[index] = std::move (order);
    sendUnsentOrders();
}

void LiveClipScheduler::sendUnsentOrders()
{
    for (auto& order : unsentOrders)
    {
        if (order == nullptr)
            continue;

        // Sent only while the way back has room for it: the audio thread never holds an order
        // it cannot hand back.
        if (ordersOut >= returnRoom || ! sentOrders.push (order))
            return;

        ++ordersOut;
    }
}

void LiveClipScheduler::emptySlot (int slot)
{
    callOffOrders (slot);
    {
        auto engines = context.streamSet.lock();
        removeStreamEngine (engines, slot);
    }
    OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << slot << " emptied, engine stopped");
}

void LiveClipScheduler::callOffOrders (int slot)
{
    const auto index = StreamEngineTable::indexOf (slot);
    {
        // Under the engines' lock: an order the audio thread serves either reaches the table
        // before this, or finds itself overtaken.
        auto engines = context.streamSet.lock();
        wantedSerial[index] = ++lastSerial;
    }
    queuedSerial[index] = 0;
    unsentOrders[index].reset();
}

void LiveClipScheduler::serveMessageThreadTurn()
{
    clearClipsIfAsked();
    releaseUsedOrders();
    buildAgainWhereAsked();
    sendUnsentOrders();
}

void LiveClipScheduler::releaseUsedOrders()
{
    ordersOut -= usedOrders.releaseAll();
}

void LiveClipScheduler::buildAgainWhereAsked()
{
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        const auto index = StreamEngineTable::indexOf (slot);
        const auto serial = buildAgainSerial[index].exchange (0);

        // Built from the clips as they are now and applied at once: its moment has passed.
        if (serial != 0 && serial == wantedSerial[index].load())
            rebuildSlot (slot, true);
    }
}

bool LiveClipScheduler::isWaiting (int slot) const
{
    const auto index = StreamEngineTable::indexOf (slot);
    return queuedSerial[index] != 0 && queuedSerial[index] > finishedSerial[index].load();
}

template <typename Value, typename Measure> Value LiveClipScheduler::measureClip (const juce::String& generationId, Measure measure) const
{
    // -1: not a live clip (or live mode off); 0: waiting in a rebuild queue for its start.
    if (! enabled.load() || clearAsked.load())
        return Value (-1);

    const auto found = clipsById.find (generationId);
    if (found == clipsById.end())
        return Value (-1);

    const int slot = found->second.slot;
    if (const auto measured = measure (slot))
        return *measured;

    return StreamEngineTable::isValidSlot (slot) && isWaiting (slot) ? Value (0) : Value (-1);
}

float LiveClipScheduler::getProgress (const juce::String& generationId) const
{
    return measureClip<float> (generationId, [this] (int slot) { return context.playheads.streamProgress (slot); });
}

double LiveClipScheduler::getPlaybackTime (const juce::String& generationId) const
{
    return measureClip<double> (generationId, [this] (int slot) { return context.playheads.streamTime (slot); });
}

LiveClipScheduler::OrderCounts LiveClipScheduler::getOrderCounts() const noexcept
{
    return { ordersMade.load(), ordersDestroyedOnMessageThread.load(), ordersDestroyedElsewhere.load() };
}

//==============================================================================
// Any thread.

void LiveClipScheduler::clearClips() noexcept
{
    // The request first: whoever sees the new count also sees the request.
    clearAsked = true;
    ++timesCleared;
}

//==============================================================================
// Audio thread.

void LiveClipScheduler::serveBlock (const BlockPosition& block)
{
    if (sentOrders.getNumWaiting() > 0)
        takeSentOrders();

    // Most blocks find no order waiting: the slots are looked through only when one does.
    const bool ordersWaiting = numPending > 0;
    if (ordersWaiting)
        dropOvertakenOrders();

    if (ordersWaiting && enabled.load() && (! block.transportPlaying || block.barPhase < BarGrid::barLineTolerance))
        serveDue (Due::atBarLine, 0);

    // Only the audio thread writes the count: no locked read-modify-write for it.
    const auto samplesSoFar = runningSampleCount.load (std::memory_order_relaxed) + block.numSamples;
    runningSampleCount.store (samplesSoFar, std::memory_order_release);

    if (ordersWaiting && enabled.load())
        serveDue (Due::atSample, samplesSoFar);
}

void LiveClipScheduler::takeSentOrders() noexcept
{
    while (auto order = sentOrders.pop())
    {
        auto& pending = pendingOrders[StreamEngineTable::indexOf (order->slot)];
        if (pending != nullptr)
            usedOrders.pushOrKeepAlive (takePending (pending));
        pending = std::move (order);
        ++numPending;
    }
}

LiveClipScheduler::OrderPtr LiveClipScheduler::takePending (OrderPtr& pending) noexcept
{
    --numPending;
    return std::move (pending);
}

void LiveClipScheduler::dropOvertakenOrders() noexcept
{
    // Also while live mode is off, so that called-off orders go back rather than wait.
    for (size_t index = 0; index < pendingOrders.size(); ++index)
    {
        auto& pending = pendingOrders[index];
        if (pending != nullptr && pending->serial != wantedSerial[index].load())
        {
            finishedSerial[index] = pending->serial;
            usedOrders.pushOrKeepAlive (takePending (pending));
        }
    }
}

void LiveClipScheduler::serveDue (Due due, juce::int64 samplesSoFar) noexcept
{
    for (auto& pending : pendingOrders)
        if (pending != nullptr && pending->due == due && (due != Due::atSample || pending->targetSample <= samplesSoFar))
            serve (takePending (pending));
}

void LiveClipScheduler::serve (OrderPtr order) noexcept
{
    const auto index = StreamEngineTable::indexOf (order->slot);

    juce::int64 preserved = 0;
    const auto outcome = apply (*order, preserved);

    // Made for another rate: not built here; the slot waits for the message thread.
    if (outcome == Outcome::madeForAnotherRate)
        buildAgainSerial[index] = order->serial;
    else
        finishedSerial[index] = order->serial;

    logOutcome (outcome, *order, preserved);
    usedOrders.pushOrKeepAlive (std::move (order));
}

//==============================================================================
// Either thread.

LiveClipScheduler::Outcome LiveClipScheduler::apply (Order& order, juce::int64& preserved) noexcept
{
    const int slot = order.slot;
    const auto index = StreamEngineTable::indexOf (slot);
    const double rate = usableRate (context.currentSampleRate.load());

    auto engines = context.streamSet.lock();

    // At once on the message thread, which calls off every order of the slot on its way; a
    // queued order on the audio thread, unless the message thread has changed the slot since.
    if (order.due == Due::now)
        wantedSerial[index] = order.serial;
    else if (order.serial != wantedSerial[index].load())
        return Outcome::overtaken;

    // The clips it was made from were cleared since: nothing of them plays.
    if (order.clipsCleared != timesCleared.load())
    {
        removeStreamEngine (engines, slot);
        return Outcome::emptied;
    }

    if (order.engine != nullptr && ! TimingLimits::isSameSampleRate (order.engine->sampleRate.load(), rate))
        return Outcome::madeForAnotherRate;

    if (order.engine == nullptr)
        return Outcome::noLoop;

    auto* engine = engines.get (slot);
    if (engine != nullptr && ! TimingLimits::isSameSampleRate (engine->sampleRate.load(), rate))
    {
        // Made for another rate: the new engine takes its place instead of its run.
        stopStreamEngine (slot, *engine);
        engines.install (slot, std::move (order.engine));
    }
    else if (engine != nullptr)
    {
        const auto windowSamples = std::llround (order.windowSeconds * rate);
        const double previousLoop = engine->loopEndSeconds.load() - engine->loopStartSeconds.load();

        // A loop that grows starts from its beginning; one that stays or shrinks keeps its phase.
        if (engine->isPlaying.load() && windowSamples >= 1 && previousLoop + 0.001 >= order.windowSeconds)
            preserved = engine->currentSamplePosition.load() % windowSamples;

        // The playing engine takes the new run over, so the notes it holds are closed by its own
        // next render; the order's engine leaves with the old events.
        engine->adoptRun (*order.engine, context.hostTempo.load());
        if (preserved > 0)
            engine->setSamplePosition (preserved);
    }
    else
    {
        engines.install (slot, std::move (order.engine));
    }

    return Outcome::rebuilt;
}

void LiveClipScheduler::logOutcome (Outcome outcome, const Order& order, juce::int64 preserved) const
{
    if (outcome == Outcome::rebuilt)
        OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << order.slot << " rebuilt with " << order.numClips
                                                 << " clips, window=" << Line::fixed (order.windowSeconds, 2)
                                                 << "s tempo=" << Line::fixed (order.tempo, 1) << " preservedPos=" << preserved);
    else if (outcome == Outcome::emptied)
        OVLogger::getInstance()->logInfo (Line() << "LiveMode: slot " << order.slot << " emptied, engine stopped");
}

void LiveClipScheduler::removeStreamEngine (StreamEngineSet::Locked& engines, int slot)
{
    if (auto* engine = engines.get (slot))
    {
        stopStreamEngine (slot, *engine);
        engines.remove (slot);
    }
}

void LiveClipScheduler::stopStreamEngine (int slot, PlaybackEngine& engine)
{
    engine.stop();
    if (StreamEngineTable::isReceiverSlot (slot))
        context.registry.requestAllNotesOff (slot);
}

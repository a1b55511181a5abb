#include "core/processor/ArmedGenerationStarter.h"

#include "core/engines/TimingLimits.h"
#include "core/processor/LiveLoopMerger.h"
#include "settings/OVLogger.h"

#include <cmath>

namespace
{
double usableRate (double rate) noexcept
{
    return (rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0;
}

std::atomic<int> handOffsDestroyedOnAudioThread { 0 };
} // namespace

//==============================================================================
ArmedGenerationStarter::HandOff::~HandOff()
{
    // A hand-off owns buffers and engines: destroying one inside a block would free memory there.
    if (OVLogger::isRealtimeThread())
    {
        jassertfalse;
        ++handOffsDestroyedOnAudioThread;
    }
}

int ArmedGenerationStarter::getNumDestroyedOnAudioThread() noexcept
{
    return handOffsDestroyedOnAudioThread.load();
}

//==============================================================================
ArmedGenerationStarter::ArmedGenerationStarter (Context c) : context (c)
{
    // Nothing armed yet: the audio thread always holds an arming, so a start asked before the
    // first one plays an empty run, as a disarmed one does.
    audioSide.current = std::make_unique<HandOff>();
}

ArmedGenerationStarter::~ArmedGenerationStarter() = default;

double ArmedGenerationStarter::processorRate() const noexcept
{
    return usableRate (context.currentSampleRate.load());
}

//==============================================================================
// Message side. Every hand-off is built whole before it is sent, and what the audio thread may
// hold is never touched here; messageLock only keeps two non-audio callers apart.

namespace
{
template <typename Record, typename HandOff> void describeArming (const Record& record, HandOff& handOff)
{
    handOff.serial = record.serial;
    handOff.idSerial = record.idSerial;
    handOff.tempo = record.tempo;
    handOff.loopLengthSeconds = record.loopLengthSeconds;
    handOff.targetSlot = record.targetSlot;
    handOff.hasMidi = ! record.midi.isEmpty();
    handOff.isGroup = ! record.streams.empty();
}
} // namespace

void ArmedGenerationStarter::armGeneration (const juce::MidiBuffer& midi, double tempo, double loopLengthSeconds,
                                            const juce::String& generationId, int targetSlot, double sourceRate)
{
    auto handOff = std::make_unique<HandOff> (HandOff::Kind::arming);
    LiveLoopMerger::convertRate (midi, sourceRate, context.currentSampleRate.load(), handOff->playable);
    context.generationEngine.reserveEvents (handOff->playable.getNumEvents());
    juce::MidiBuffer source (midi);
    const auto idSerial = context.ids.remember (generationId);

    const std::lock_guard<std::mutex> lock (messageLock);
    ++record.serial;
    record.midi.swapWith (source);
    record.sourceRate = sourceRate;
    record.idSerial = idSerial;
    record.tempo = tempo;
    record.loopLengthSeconds = loopLengthSeconds;
    record.targetSlot = targetSlot;
    record.streams.clear();
    record.groupRate = 0.0;

    describeArming (record, *handOff);
    send (std::move (handOff), false, false);
}

void ArmedGenerationStarter::armGroup (std::vector<Stream> streams, double tempo, double windowSeconds)
{
    const double rate = context.currentSampleRate.load();
    auto handOff = std::make_unique<HandOff> (HandOff::Kind::arming);
    prepareGroup (*handOff, streams, tempo, windowSeconds, rate);
    handOff->asksForStart = true;
    context.ids.forgetArmed();

    const std::lock_guard<std::mutex> lock (messageLock);
    ++record.serial;
    record.midi.clear();
    record.sourceRate = rate;
    record.idSerial = 0;
    record.tempo = tempo;
    record.loopLengthSeconds = windowSeconds;
    record.streams = std::move (streams);
    record.groupRate = handOff->groupRate;

    describeArming (record, *handOff);
    send (std::move (handOff), true, true);
}

void ArmedGenerationStarter::clear()
{
    auto handOff = std::make_unique<HandOff> (HandOff::Kind::arming);
    handOff->dropsLoopEndSwitch = true;

    {
        // The tempo, loop length and slot stay: a later start without a new arming plays an
        // empty run with them.
        const std::lock_guard<std::mutex> lock (messageLock);
        ++record.serial;
        record.midi.clear();
        record.idSerial = 0;
        record.streams.clear();
        record.groupRate = 0.0;

        describeArming (record, *handOff);
        send (std::move (handOff), false, false);
    }

    context.ids.forgetArmed();
    context.ids.setPlaying (0);
}

void ArmedGenerationStarter::convertToRate (double rate)
{
    const std::lock_guard<std::mutex> lock (messageLock);
    if (record.midi.isEmpty())
        return;

    auto handOff = std::make_unique<HandOff> (HandOff::Kind::arming);
    LiveLoopMerger::convertRate (record.midi, record.sourceRate, rate, handOff->playable);
    context.generationEngine.reserveEvents (handOff->playable.getNumEvents());

    ++record.serial;
    describeArming (record, *handOff);
    send (std::move (handOff), false, false);
}

//==============================================================================
// The armed group's engines. They are built with their runs loaded when the group is armed (and
// again after each start, for the next one), so the audio thread only swaps them in at the bar.

void ArmedGenerationStarter::prepareGroup (HandOff& into, const std::vector<Stream>& streams, double tempo, double windowSeconds,
                                           double streamsRate) const
{
    into.group.numStreams = (int) streams.size();
    into.groupRate = processorRate();

    const bool convert = streamsRate > 0.0 && ! TimingLimits::isSameSampleRate (streamsRate, context.currentSampleRate.load());
    juce::MidiBuffer converted;

    // A later stream to the same destination replaces the earlier one, as at a start.
    for (const auto& [midi, slot] : streams)
    {
        if (! StreamEngineTable::isValidSlot (slot))
            continue;

        if (convert)
            LiveLoopMerger::convertRate (midi, streamsRate, context.currentSampleRate.load(), converted);

        into.group.engines[StreamEngineTable::indexOf (slot)] = context.streamSet.makeLoadedEngine (
            processorRate(), convert ? converted : midi, tempo, windowSeconds, context.hostTempo.load());
    }

    into.groupReady = true;
}

void ArmedGenerationStarter::prepareGroupAgain()
{
    const std::lock_guard<std::mutex> lock (messageLock);
    if (record.streams.empty() || TimingLimits::isSameSampleRate (record.groupRate, processorRate()))
        return;

    // Sent as a new arming: engines of the old rate still on their way are dropped by serial.
    auto handOff = std::make_unique<HandOff> (HandOff::Kind::arming);
    prepareGroup (*handOff, record.streams, record.tempo, record.loopLengthSeconds, record.sourceRate);
    ++record.serial;
    record.groupRate = handOff->groupRate;

    describeArming (record, *handOff);
    send (std::move (handOff), false, false);
}

void ArmedGenerationStarter::prepareGroupIfAsked()
{
    const auto wanted = groupWantedFor.exchange (0);
    if (wanted == 0)
        return;

    const std::lock_guard<std::mutex> lock (messageLock);
    if (wanted != record.serial || record.streams.empty())
        return;

    auto handOff = std::make_unique<HandOff> (HandOff::Kind::groupAgain);
    prepareGroup (*handOff, record.streams, record.tempo, record.loopLengthSeconds, record.sourceRate);
    handOff->serial = record.serial;
    record.groupRate = handOff->groupRate;
    send (std::move (handOff), false, false);
}

int ArmedGenerationStarter::exchangeHandOffs()
{
    int released = 0;
    {
        const std::lock_guard<std::mutex> lock (messageLock);
        released = releaseHandedBack();
        pushWaiting();
    }

    prepareGroupIfAsked();
    return released;
}

void ArmedGenerationStarter::send (HandOffPtr handOff, bool changesStart, bool startRequestedAfter)
{
    releaseHandedBack();

    // Published before the sequence, so a reader that sees this hand-off on its way also sees
    // what it will make of the request.
    startRequestedWhenSent = changesStart ? startRequestedAfter : expectedStartRequested();
    handOff->sequence = sentSequence.load() + 1;
    sentSequence = handOff->sequence;

    // Behind anything still waiting, so nothing overtakes what was sent before it.
    waiting.push_back (std::move (handOff));
    pushWaiting();
}

void ArmedGenerationStarter::pushWaiting()
{
    // A full way in keeps the rest here, in order; the next turn of the message thread (or the
    // next call) pushes them. Nothing is dropped, a start included.
    while (! waiting.empty() && toAudio.push (waiting.front()))
        waiting.pop_front();
}

int ArmedGenerationStarter::releaseHandedBack()
{
    const int released = handedBack.releaseAll();
    numReleased += released;
    return released;
}

int ArmedGenerationStarter::getNumWaitingToSend() const
{
    const std::lock_guard<std::mutex> lock (messageLock);
    return (int) waiting.size();
}

bool ArmedGenerationStarter::expectedStartRequested() const noexcept
{
    // The audio thread publishes its flag before the sequence it has taken.
    if (appliedSequence.load() != sentSequence.load())
        return startRequestedWhenSent.load();

    return publishedStartRequested.load();
}

bool ArmedGenerationStarter::isArmedFor (int slot) const
{
    jassert (! OVLogger::isRealtimeThread());

    const std::lock_guard<std::mutex> lock (messageLock);
    if (record.targetSlot == slot && ! record.midi.isEmpty())
        return true;
    for (const auto& stream : record.streams)
        if (stream.second == slot)
            return true;
    return false;
}

//==============================================================================
// Requests from either thread: the processor's stop (and the host's start) run inside a block as
// well as on the message thread. Inside a block the audio thread changes its own state; anywhere
// else the request is queued behind the armings it follows.

void ArmedGenerationStarter::requestStart (When when)
{
    if (OVLogger::isRealtimeThread())
    {
        requestStartHere (when, false);
        return;
    }

    auto handOff = std::make_unique<HandOff> (HandOff::Kind::start);
    handOff->when = when;

    const std::lock_guard<std::mutex> lock (messageLock);
    send (std::move (handOff), true, true);
}

void ArmedGenerationStarter::cancelStart()
{
    if (OVLogger::isRealtimeThread())
    {
        cancelStartHere();
        return;
    }

    auto handOff = std::make_unique<HandOff> (HandOff::Kind::cancel);

    const std::lock_guard<std::mutex> lock (messageLock);
    send (std::move (handOff), true, false);
}

void ArmedGenerationStarter::requestStartIfArmed (bool orGroup)
{
    if (OVLogger::isRealtimeThread())
    {
        const auto& armed = *audioSide.current;
        if (armed.hasMidi || (orGroup && armed.isGroup))
            setStartRequested (true);
        return;
    }

    const std::lock_guard<std::mutex> lock (messageLock);
    if (record.midi.isEmpty() && ! (orGroup && ! record.streams.empty()))
        return;

    auto handOff = std::make_unique<HandOff> (HandOff::Kind::start);
    handOff->keepsTiming = true;
    send (std::move (handOff), true, true);
}

bool ArmedGenerationStarter::isStartRequested() const noexcept
{
    if (OVLogger::isRealtimeThread())
        return audioSide.startRequested;

    return expectedStartRequested();
}

int ArmedGenerationStarter::getTargetSlot() const
{
    if (OVLogger::isRealtimeThread())
        return audioSide.current->targetSlot;

    const std::lock_guard<std::mutex> lock (messageLock);
    return record.targetSlot;
}

//==============================================================================
// Audio side: only pointers move.

void ArmedGenerationStarter::takeWaitingHandOffs() noexcept
{
    // Each hand-off taken gives one object back, so the way back always has room for it.
    while (toAudio.getNumWaiting() > 0 && handedBack.getFreeRoom() > 0)
    {
        auto next = toAudio.pop();
        if (next == nullptr)
            return;

        apply (next);
    }
}

void ArmedGenerationStarter::apply (HandOffPtr& handOff) noexcept
{
    const auto sequence = handOff->sequence;

    switch (handOff->kind)
    {
    case HandOff::Kind::arming:
        if (handOff->dropsLoopEndSwitch)
            audioSide.switchAtLoopEnd = false;
        if (handOff->asksForStart)
            setStartRequested (true);

        // The newest arming wins whole: its run, slot, tempo and engines come together.
        std::swap (audioSide.current, handOff);
        break;

    case HandOff::Kind::groupAgain:
    {
        auto& armed = *audioSide.current;
        if (handOff->serial == armed.serial && armed.isGroup)
        {
            std::swap (armed.group, handOff->group);
            std::swap (armed.groupRate, handOff->groupRate);
            std::swap (armed.groupReady, handOff->groupReady);
        }
        break;
    }

    case HandOff::Kind::start:
        requestStartHere (handOff->when, handOff->keepsTiming);
        break;

    case HandOff::Kind::cancel:
        cancelStartHere();
        break;
    }

    // A hand-off is only taken while the way back has room for it.
    handedBack.pushOrKeepAlive (std::move (handOff));
    appliedSequence = sequence;
}

void ArmedGenerationStarter::setStartRequested (bool requested) noexcept
{
    audioSide.startRequested = requested;
    publishedStartRequested = requested;
}

void ArmedGenerationStarter::requestStartHere (When when, bool keepsTiming) noexcept
{
    if (! keepsTiming)
    {
        audioSide.startInNextBlock = when == When::inNextBlock;
        audioSide.switchAtLoopEnd = when == When::atLoopEnd;
    }

    setStartRequested (true);
}

void ArmedGenerationStarter::cancelStartHere() noexcept
{
    setStartRequested (false);
    audioSide.switchAtLoopEnd = false;
}

//==============================================================================
ArmedGenerationStarter::Decision ArmedGenerationStarter::takeDueStart (const BlockPosition& block, bool liveMode, bool loopRestarted,
                                                                       bool lineInBlock)
{
    if (liveMode && audioSide.startRequested)
    {
        setStartRequested (false);
        audioSide.startInNextBlock = false;
        audioSide.switchAtLoopEnd = false;
        OVLogger::getInstance()->logInfo ("LiveMode: suppressed stale pendingGenAlignedPlayback trigger");
    }

    if (! audioSide.startRequested)
        return {};

    const bool immediately = std::exchange (audioSide.startInNextBlock, false);
    const bool atLoopEnd = audioSide.switchAtLoopEnd;

    // A group's engines play from their beginning at a block's first sample, so a group keeps
    // to the blocks that begin at the line.
    const bool atLine = block.atBarLine || (lineInBlock && ! audioSide.current->isGroup);
    const bool start =
        (atLoopEnd && context.generationEngine.isPlaying.load()) ? loopRestarted : (! block.transportPlaying || immediately || atLine);
    if (! start)
        return {};

    Decision decision;
    decision.immediately = immediately;
    decision.switchedAtLoopEnd = std::exchange (audioSide.switchAtLoopEnd, false);
    decision.due = audioSide.current->isGroup ? Due::group : Due::generation;
    return decision;
}

ArmedGenerationStarter::ArmedRun ArmedGenerationStarter::getArmedRun() const noexcept
{
    const auto& armed = *audioSide.current;
    return { armed.playable, armed.tempo, armed.loopLengthSeconds, armed.targetSlot, armed.idSerial };
}

bool ArmedGenerationStarter::takeGroup (Group& group) noexcept
{
    auto& armed = *audioSide.current;

    // Engines built at another rate than the processor's now are built again first.
    if (! armed.groupReady || ! TimingLimits::isSameSampleRate (armed.groupRate, processorRate()))
    {
        // The start waits for the message thread's next turn and comes in the block after.
        groupWantedFor = armed.serial;
        audioSide.startInNextBlock = true;
        return false;
    }

    std::swap (group, armed.group);
    armed.groupReady = false;
    armed.groupRate = 0.0;

    // The next start of this group (the host playing again) gets engines of its own.
    groupWantedFor = armed.serial;
    return true;
}

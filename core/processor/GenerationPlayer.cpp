#include "core/processor/GenerationPlayer.h"

#include "core/processor/LoopPlacement.h"
#include "settings/OVLogger.h"

#include <cmath>
#include <utility>

namespace
{
constexpr int scratchBytes = 16384;

double usableRate (double rate) noexcept
{
    return (rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0;
}

bool isControlChange123 (const juce::MidiMessageMetadata& metadata) noexcept
{
    return metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xb0 && metadata.data[1] == 123;
}

using Line = LogLineBuilder;
} // namespace

GenerationPlayer::GenerationPlayer (Context c) : context (c)
{
    rendered.ensureSize (scratchBytes);
    toSlot.ensureSize (scratchBytes);
}

bool GenerationPlayer::isSendingTo (int slot) const noexcept
{
    return targetSlot.load() == slot && (engine.isPlaying.load() || engine.hasPendingRelease());
}

void GenerationPlayer::routeTo (int slot) noexcept
{
    targetSlot.store (StreamEngineTable::isReceiverSlot (slot) ? slot : -1);
}

//==============================================================================
// Stops.

void GenerationPlayer::stopAll()
{
    // Asked before the engines go: a live rebuild applied after this finds its clips cleared.
    context.liveScheduler.clearClips();

    context.routes.requestAllNotesOff (targetSlot.load());
    if (engine.isPlaying.load())
        engine.stop();

    stopStreamEngines();

    // Runs on the message thread and inside a block (a group's start, a recording's start): the
    // starter drops its own request inside a block and queues the cancel anywhere else.
    context.starter.cancelStart();
    targetSlot = -1;
    context.ids.setPlaying (0);
}

void GenerationPlayer::stopStreamEngines()
{
    auto engines = context.streamSet.lock();
    stopAndRemoveStreamEngines (engines);
}

void GenerationPlayer::stopAndRemoveStreamEngines (StreamEngineSet::Locked& engines)
{
    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        if (auto* streamEngine = engines.get (slot))
        {
            streamEngine->stop();
            context.routes.requestAllNotesOff (slot);
            engines.remove (slot);
        }
    }
}

bool GenerationPlayer::hasStreamEngines()
{
    auto engines = context.streamSet.lock();
    return ! engines.empty();
}

//==============================================================================
// Rendering.

void GenerationPlayer::render (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    handOver = {};

    // Most blocks: no generation plays alone and none has notes left to close.
    if (! engine.isPlaying.load() && ! engine.hasPendingRelease())
        return;

    if (engine.isPlaying.load() && context.starter.isGenerationDueAtBarLine (context.liveScheduler.isEnabled()))
        handOver = lineToStartOn (block);

    renderPart (block, midiMessages, 0, handOver.offset >= 0 ? handOver.offset : block.numSamples);
}

void GenerationPlayer::renderPart (const BlockPosition& block, juce::MidiBuffer& midiMessages, int fromOffset, int toOffset)
{
    const int slot = targetSlot.load();
    const int numSamples = toOffset - fromOffset;

    if (engine.isPlaying.load() && slot >= 0)
    {
        rendered.clear();
        engine.fillNextBlock (rendered, numSamples, block.tempo);

        if (rendered.isEmpty())
            return;

        // A receiver answers all-notes-off through its own flag; the engine's burst would cut
        // notes its other sources hold.
        toSlot.clear();
        for (const auto metadata : rendered)
            if (! isControlChange123 (metadata))
                toSlot.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition + fromOffset);

        if (! toSlot.isEmpty())
            context.routes.send (slot, toSlot, block.sequence);
    }
    else if (engine.isPlaying.load() || engine.hasPendingRelease())
    {
        if (fromOffset == 0 && toOffset == block.numSamples)
        {
            engine.fillNextBlock (midiMessages, numSamples, block.tempo);
            return;
        }

        // A run handed over on the block's first sample renders nothing but its closing notes.
        rendered.clear();
        engine.fillNextBlock (rendered, numSamples, block.tempo);
        midiMessages.addEvents (rendered, 0, juce::jmax (1, numSamples), fromOffset);
    }
}

//==============================================================================
// Starts.

BarGrid::LineInBlock GenerationPlayer::lineToStartOn (const BlockPosition& block) const noexcept
{
    // Following the master phrase keeps to the blocks the phrase starts in.
    if (! block.transportPlaying || context.playBoth.load())
        return {};

    const double samplesPerBeat = usableRate (context.currentSampleRate.load()) * 60.0 / block.tempo;
    const auto line = BarGrid::lineInBlock (block.ppq, block.numSamples, samplesPerBeat);

    // A host loop that ends inside the block sends the host back before the line is reached.
    if (block.hostIsLooping && block.hostLoopStart < block.hostLoopEnd && line.ppq >= block.hostLoopEnd)
        return {};

    return line;
}

GenerationPlayer::Started GenerationPlayer::startIfDue (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    if (block.justStarted && context.syncToDaw.load())
        startArmedWithHost();

    // Cleared in every block, asked for a start or not, but only exchanged when it was set.
    const bool loopRestarted = engine.loopRestarted.load (std::memory_order_relaxed) && engine.loopRestarted.exchange (false);

    // Nothing asked for: nothing can be due, and the bar line need not be looked for.
    if (! context.starter.hasStartRequestHere())
        return Started::nothing;

    // A run that stopped rendering at a line hands over there; one that rendered the whole block
    // is replaced only in the block after the line.
    auto line = handOver.offset >= 0 ? handOver : lineToStartOn (block);
    if (line.offset > 0 && engine.isPlaying.load() && handOver.offset < 0)
        line = {};
    const auto decision = context.starter.takeDueStart (block, context.liveScheduler.isEnabled(), loopRestarted, line.offset >= 0);

    if (decision.due == ArmedGenerationStarter::Due::nothing)
        return Started::nothing;

    if (decision.due == ArmedGenerationStarter::Due::group)
    {
        // Built when the group was armed (and again after each start). When that preparation is
        // missing or was made for another rate, the start waits for the message thread to make
        // it and comes in the first block after.
        if (! startPreparedGroup())
            return Started::nothing;

        context.ids.setPlaying (0);
        OVLogger::getInstance()->logInfo ("PARALLEL ALIGNED START");
        context.starter.finishStart();
        return Started::group;
    }

    // A start at the bar line begins on the line's sample of this block and enters the loop
    // where the line is; a start asked for the next block begins where the host is, at the
    // block's first sample.
    const bool onLine = line.offset >= 0 && ! decision.immediately;
    const int fromOffset = onLine ? line.offset : 0;

    startGeneration (block, decision, onLine ? line.ppq : block.ppq, fromOffset, midiMessages);
    renderPart (block, midiMessages, fromOffset, block.numSamples);
    context.starter.finishStart();
    return Started::generation;
}

void GenerationPlayer::startGeneration (const BlockPosition& block, const ArmedGenerationStarter::Decision& decision, double entryPpq,
                                        int fromOffset, juce::MidiBuffer& midiMessages)
{
    const auto run = context.starter.getArmedRun();

    releaseOldDestination (targetSlot.load(), run.slot, midiMessages, fromOffset, block.numSamples);

    // A direct start begins its receiver's ring afresh, before the engine writes into it.
    if (decision.immediately && StreamEngineTable::isReceiverSlot (run.slot))
        context.routes.resetRingNow (run.slot);

    // The run was converted to the processor's rate and the engine's room reserved when it was
    // armed: the start only copies events. The slot comes first, so whoever sees the engine
    // play sees where it plays.
    targetSlot = run.slot;
    engine.playWithLoopRegion (run.playable, 0.0, run.loopSeconds, run.tempo, block.tempo);
    context.ids.setPlaying (run.idSerial);

    placeStart (block, decision.switchedAtLoopEnd, entryPpq, run.tempo, run.loopSeconds);
}

void GenerationPlayer::placeStart (const BlockPosition& block, bool switchedAtLoopEnd, double entryPpq, double tempo, double loopSeconds)
{
    const double sr = context.currentSampleRate.load();
    const double scale = engine.tempoScale.load();
    const auto& master = context.masterEngine;
    lastPpq = block.ppq;

    if (switchedAtLoopEnd)
    {
        OVLogger::getInstance()->logInfo ("GEN SYNC: loop-end switch, start from beginning");
    }
    else if (context.playBoth.load() && master.isPlaying.load() && loopSeconds > 0.0)
    {
        const double masterSamples =
            (double) juce::jmax<juce::int64> (0, master.currentSamplePosition.load() - juce::jmax (0, master.lastBlockSize.load()));
        const double t = LoopPlacement::followMaster (masterSamples / usableRate (master.sampleRate.load()), loopSeconds, scale);
        engine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        OVLogger::getInstance()->logInfo (Line() << "GEN SYNC: follow Master at " << Line::fixed (t, 2) << "s");
    }
    else if (! context.playBoth.load() && loopSeconds > 0.0 && block.transportPlaying)
    {
        const double t =
            LoopPlacement::followHost (entryPpq, block.hostLoopStart, block.hostLoopEnd, block.hostIsLooping, loopSeconds, tempo);
        engine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        OVLogger::getInstance()->logInfo (Line() << "GEN SYNC: start at " << Line::fixed (t, 2)
                                                 << "s (DAW ppq=" << Line::fixed (entryPpq, 1) << ")");
    }
    else
    {
        OVLogger::getInstance()->logInfo ("GEN SYNC: start from beginning");
    }
}

bool GenerationPlayer::startPreparedGroup()
{
    ArmedGenerationStarter::Group group;
    if (! context.starter.takeGroup (group))
        return false;

    stopStreamEngines();
    stopAll();

    for (int slot = StreamEngineTable::firstSlot; slot <= StreamEngineTable::lastSlot; ++slot)
    {
        auto& streamEngine = group.engines[StreamEngineTable::indexOf (slot)];
        if (streamEngine == nullptr)
            continue;

        auto engines = context.streamSet.lock();
        engines.install (slot, std::move (streamEngine));
    }

    OVLogger::getInstance()->logInfo (Line() << "Started parallel playback with " << group.numStreams << " streams");
    return true;
}

void GenerationPlayer::releaseOldDestination (int oldSlot, int newSlot, juce::MidiBuffer& midiMessages, int atOffset, int numSamples)
{
    if (oldSlot == newSlot || ! (engine.isPlaying.load() || engine.hasPendingRelease()))
        return;

    if (StreamEngineTable::isReceiverSlot (oldSlot))
    {
        context.routes.requestAllNotesOff (oldSlot);
        return;
    }

    // The old run played to the host: close its notes there, where it stopped playing, before
    // the engine moves on.
    engine.stop();
    rendered.clear();
    engine.fillNextBlock (rendered, numSamples, context.hostTempo.load());
    midiMessages.addEvents (rendered, 0, juce::jmax (1, numSamples - atOffset), atOffset);
}

//==============================================================================
// Following the host.

void GenerationPlayer::followHost (const BlockPosition& block)
{
    if (! context.syncToDaw.load())
        return;

    // The host's start asked for what is armed before this block's start (startIfDue). Only a
    // block in which the host stopped looks further: the streams' question takes the lock.
    if (block.justStopped)
        stopWithHost();
    rewindOnHostJump (block);
    context.masterPhrase.followHostTransport (block, context.playBoth.load(), context.currentSampleRate.load(),
                                              context.autoRecorder.holdsBackPlaybackWithHost());
}

void GenerationPlayer::stopWithHost()
{
    const bool generationPlaying = engine.isPlaying.load();
    const bool streamsPresent = hasStreamEngines();

    if (! (generationPlaying || streamsPresent || context.starter.isStartRequested()))
        return;

    context.routes.requestAllNotesOff (targetSlot.load());
    engine.stop();
    stopStreamEngines();
    context.starter.cancelStart();
    context.ids.setPlaying (0);
    OVLogger::getInstance()->logInfo ("GEN STOPPED (DAW stopped)");
}

void GenerationPlayer::startArmedWithHost()
{
    // The auto-recording this start began silenced nothing that plays now: the part comes back
    // beside it, as it does without auto-record.
    if (! engine.isPlaying.load() && ! context.autoRecorder.holdsBackPlaybackWithHost() && ! hasStreamEngines())
        context.starter.requestStartIfArmed (true);
}

void GenerationPlayer::rewindOnHostJump (const BlockPosition& block)
{
    if (! block.transportPlaying)
        return;

    // The table's state as of its lock's last release: the lock is taken only for a jump.
    if (! engine.isPlaying.load() && ! context.streamSet.hasTableEngines())
        return;

    const double previous = std::exchange (lastPpq, block.ppq);
    if (previous - 1.0 > block.ppq)
    {
        auto engines = context.streamSet.lock();
        engine.setSamplePosition (0);
        engines.forEach ([] (int, PlaybackEngine& streamEngine) { streamEngine.setSamplePosition (0); });
        OVLogger::getInstance()->logInfo ("GEN LOOP RESET");
    }
}

#include "core/processor/GenerationPlayer.h"

#include "core/processor/BlockEvents.h"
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
    const int slot = targetSlot.load();

    if (engine.isPlaying.load() && slot >= 0)
    {
        rendered.clear();
        engine.fillNextBlock (rendered, block.numSamples, block.tempo);

        if (rendered.isEmpty())
            return;

        // A receiver answers all-notes-off through its own flag; the engine's burst would cut
        // notes its other sources hold.
        toSlot.clear();
        for (const auto metadata : rendered)
            if (! isControlChange123 (metadata))
                toSlot.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

        if (! toSlot.isEmpty())
            context.routes.send (slot, toSlot, block.sequence);
    }
    else if (engine.isPlaying.load() || engine.hasPendingRelease())
    {
        engine.fillNextBlock (midiMessages, block.numSamples, block.tempo);
    }
}

//==============================================================================
// Starts.

GenerationPlayer::Started GenerationPlayer::startIfDue (const BlockPosition& block, juce::MidiBuffer& midiMessages)
{
    const bool loopRestarted = engine.loopRestarted.exchange (false);
    const auto decision = context.starter.takeDueStart (block, context.liveScheduler.isEnabled(), loopRestarted);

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

    startGeneration (block, decision.switchedAtLoopEnd, decision.immediately, midiMessages);
    render (block, midiMessages);
    context.starter.finishStart();
    return Started::generation;
}

void GenerationPlayer::startGeneration (const BlockPosition& block, bool switchedAtLoopEnd, bool immediately,
                                        juce::MidiBuffer& midiMessages)
{
    const auto run = context.starter.getArmedRun();

    releaseOldDestination (targetSlot.load(), run.slot, midiMessages, block.numSamples);

    // A direct start begins its receiver's ring afresh, before the engine writes into it.
    if (immediately && StreamEngineTable::isReceiverSlot (run.slot))
        context.routes.resetRingNow (run.slot);

    // The run was converted to the processor's rate and the engine's room reserved when it was
    // armed: the start only copies events. The slot comes first, so whoever sees the engine
    // play sees where it plays.
    targetSlot = run.slot;
    engine.playWithLoopRegion (run.playable, 0.0, run.loopSeconds, run.tempo, block.tempo);
    context.ids.setPlaying (run.idSerial);

    placeStart (block, switchedAtLoopEnd, run.tempo, run.loopSeconds);
}

void GenerationPlayer::placeStart (const BlockPosition& block, bool switchedAtLoopEnd, double tempo, double loopSeconds)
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
        const double masterSamples = (double) juce::jmax<juce::int64> (0, master.currentSamplePosition.load()
                                                                              - juce::jmax (0, master.lastBlockSize.load()));
        const double t = LoopPlacement::followMaster (masterSamples / usableRate (master.sampleRate.load()), loopSeconds, scale);
        engine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        OVLogger::getInstance()->logInfo (Line() << "GEN SYNC: follow Master at " << Line::fixed (t, 2) << "s");
    }
    else if (! context.playBoth.load() && loopSeconds > 0.0 && block.transportPlaying)
    {
        const double t = LoopPlacement::followHost (block.ppq, block.hostLoopStart, block.hostLoopEnd, block.hostIsLooping, loopSeconds, tempo);
        engine.setSamplePosition (LoopPlacement::startSample (t, loopSeconds, sr, scale));
        OVLogger::getInstance()->logInfo (Line() << "GEN SYNC: start at " << Line::fixed (t, 2) << "s (DAW ppq=" << Line::fixed (block.ppq, 1) << ")");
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

void GenerationPlayer::releaseOldDestination (int oldSlot, int newSlot, juce::MidiBuffer& midiMessages, int numSamples)
{
    if (oldSlot == newSlot || ! (engine.isPlaying.load() || engine.hasPendingRelease()))
        return;

    if (StreamEngineTable::isReceiverSlot (oldSlot))
    {
        context.routes.requestAllNotesOff (oldSlot);
        return;
    }

    // The old run played to the host: close its notes there before the engine moves on.
    engine.stop();
    rendered.clear();
    engine.fillNextBlock (rendered, numSamples, context.hostTempo.load());
    BlockEvents::addInsideBlock (midiMessages, rendered, juce::jmax (1, numSamples));
}

//==============================================================================
// Following the host.

void GenerationPlayer::followHost (const BlockPosition& block)
{
    if (! context.syncToDaw.load())
        return;

    stopWithHost (block);
    startArmedWithHost (block);
    rewindOnHostJump (block);
    context.masterPhrase.followHostTransport (block, context.playBoth.load(), context.currentSampleRate.load());
}

void GenerationPlayer::stopWithHost (const BlockPosition& block)
{
    const bool generationPlaying = engine.isPlaying.load();
    const bool streamsPresent = hasStreamEngines();

    if (! (block.justStopped && (generationPlaying || streamsPresent || context.starter.isStartRequested())))
        return;

    context.routes.requestAllNotesOff (targetSlot.load());
    engine.stop();
    stopStreamEngines();
    context.starter.cancelStart();
    context.ids.setPlaying (0);
    OVLogger::getInstance()->logInfo ("GEN STOPPED (DAW stopped)");
}

void GenerationPlayer::startArmedWithHost (const BlockPosition& block)
{
    if (block.justStarted && ! engine.isPlaying.load() && context.recordingEngine.state.load() != RecordState::Recording
        && ! hasStreamEngines())
        context.starter.requestStartIfArmed (true);
}

void GenerationPlayer::rewindOnHostJump (const BlockPosition& block)
{
    if (! block.transportPlaying)
        return;

    auto engines = context.streamSet.lock();

    if (! engine.isPlaying.load() && engines.empty())
        return;

    const double previous = std::exchange (lastPpq, block.ppq);
    if (previous - 1.0 > block.ppq)
    {
        engine.setSamplePosition (0);
        engines.forEach ([] (int, PlaybackEngine& streamEngine) { streamEngine.setSamplePosition (0); });
        OVLogger::getInstance()->logInfo ("GEN LOOP RESET");
    }
}

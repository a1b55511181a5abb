/*
 * Holds one armed generation or a group of streams and hands it over when a start falls due.
 * Arming converts the MIDI and builds engines first, then swaps the results in under armedLock.
 * takeDueStart weighs the request flags against the block's position, and a group's engines are
 * then fetched with takeGroup. When takeGroup finds no engines at the processor's rate it sets
 * groupPreparationNeeded, and prepareGroupIfAsked has to run before that start can go through.
 * groupArmSerial ties an engine build made outside the lock to the arming it came from.
 */
#include "core/ArmedGenerationStarter.h"

#include "core/LiveLoopMerger.h"
#include "settings/OVLogger.h"

#include <cmath>

namespace
{
double usableRate (double rate) noexcept
{
    // Zero, negative, infinite and NaN rates all give 44100, so engine building has a real rate
    // even before the host has set one.
    return (rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0;
}

int tableIndex (int slot) noexcept
{
    // The table's first slot becomes index 0, so the slot must have passed isValidSlot before the
    // result indexes an array.
    return slot - StreamEngineTable::firstSlot;
}
} // namespace

double ArmedGenerationStarter::processorRate() const noexcept
{
    return usableRate (context.currentSampleRate.load());
}

//==============================================================================
void ArmedGenerationStarter::armGeneration (const juce::MidiBuffer& midi, double tempo, double loopLengthSeconds,
                                            const juce::String& generationId, int targetSlot, double sourceRate)
{
    // Built before the lock is taken, so the audio thread never waits for an allocation; the
    // replaced buffers leave with these locals, after it is released.
    juce::MidiBuffer source (midi);
    juce::MidiBuffer playable;
    LiveLoopMerger::convertRate (midi, sourceRate, context.currentSampleRate.load(), playable);
    // Room is made here so that startGeneration, which plays the run under the lock, finds it
    // ready.
    context.generationEngine.reserveEvents (playable.getNumEvents());
    const auto serial = context.ids.remember (generationId);
    std::vector<Stream> droppedStreams;

    {
        const juce::SpinLock::ScopedLockType lock (armedLock);

        // The MIDI is kept at its source rate beside the converted copy, so convertToRate can
        // convert from the original after each rate change and rounding does not build up.
        armed.midi.swapWith (source);
        armed.playable.swapWith (playable);
        armed.tempo = tempo;
        armed.loopLengthSeconds = loopLengthSeconds;
        armed.idSerial = serial;
        armed.targetSlot = targetSlot;
        armed.sampleRate = sourceRate;
        armed.parallelStreams.swap (droppedStreams);
    }

    // Engines left from an earlier group are dropped, and the raised serial stops a group build
    // still under way from being stored.
    discardPreparedGroup();
}

void ArmedGenerationStarter::armGroup (std::vector<Stream> streams, double tempo, double windowSeconds)
{
    // The engines are built before the lock is taken and before `streams` is swapped away below,
    // since the build reads that list.
    auto prepared = prepareGroup (streams, tempo, windowSeconds, context.currentSampleRate.load());
    juce::MidiBuffer droppedMidi, droppedPlayable;
    context.ids.forgetArmed();
    {
        const juce::SpinLock::ScopedLockType lock (armedLock);
        // Raised in the same locked section as the swap, so a build made from the previous group
        // no longer matches.
        ++groupArmSerial;
        std::swap (preparedGroup, prepared);
        armed.parallelStreams.swap (streams);
        armed.tempo = tempo;
        armed.loopLengthSeconds = windowSeconds;
        armed.sampleRate = context.currentSampleRate.load();
        // An empty `midi` is what marks the armed material as a group, so the previous
        // generation's buffers have to leave here.
        armed.midi.swapWith (droppedMidi);
        armed.playable.swapWith (droppedPlayable);
        armed.idSerial = 0;
    }

    startRequested = true;
}

void ArmedGenerationStarter::clear()
{
    // Clearing empties the material and the loop-end switch but leaves startRequested alone;
    // cancelStart is the call that drops the request.
    discardPreparedGroup();

    // Declared outside the locked block so that the old buffers are freed after the spin lock is
    // released.
    juce::MidiBuffer droppedMidi, droppedPlayable;
    std::vector<Stream> droppedStreams;
    {
        const juce::SpinLock::ScopedLockType lock (armedLock);
        armed.midi.swapWith (droppedMidi);
        armed.playable.swapWith (droppedPlayable);
        armed.parallelStreams.swap (droppedStreams);
        armed.idSerial = 0;
        switchAtLoopEnd = false;
    }

    context.ids.forgetArmed();
    context.ids.setPlaying (0);
}

void ArmedGenerationStarter::convertToRate (double rate)
{
    juce::MidiBuffer source;
    double sourceRate = 0.0;
    {
        const juce::SpinLock::ScopedLockType lock (armedLock);
        // With no generation armed, or with a group armed, there is no run to convert.
        if (armed.midi.isEmpty())
            return;
        source = armed.midi;
        sourceRate = armed.sampleRate;
    }

    // Declared before the second lock, so it is destroyed after it: the replaced run is freed with
    // the lock already released.
    juce::MidiBuffer playable;
    LiveLoopMerger::convertRate (source, sourceRate, rate, playable);
    context.generationEngine.reserveEvents (playable.getNumEvents());

    const juce::SpinLock::ScopedLockType lock (armedLock);
    armed.playable.swapWith (playable);
}

//==============================================================================
// The armed group's engines. They are built with their runs loaded when the group is armed (and
// again after each start, for the next one), so the audio thread only swaps them in at the bar.

ArmedGenerationStarter::PreparedGroup ArmedGenerationStarter::prepareGroup (const std::vector<Stream>& streams, double tempo,
                                                                            double windowSeconds, double streamsRate) const
{
    PreparedGroup prepared;
    // This is the length of the list, so it can exceed the number of engines when slots repeat or
    // are not valid.
    prepared.group.numStreams = (int) streams.size();
    prepared.sampleRate = processorRate();

    // A rate of 0 means the streams are already at the processor's rate. Streams at 44100 with the
    // processor at 48000 are converted; equal rates use the MIDI as it is.
    const bool convert = streamsRate > 0.0 && std::abs (streamsRate - context.currentSampleRate.load()) > 1.0e-9;
    juce::MidiBuffer converted;

    // A later stream to the same destination replaces the earlier one, as at a start.
    for (const auto& [midi, slot] : streams)
    {
        if (! StreamEngineTable::isValidSlot (slot))
            continue;

        if (convert)
            LiveLoopMerger::convertRate (midi, streamsRate, context.currentSampleRate.load(), converted);

        prepared.group.engines[(size_t) tableIndex (slot)]
            = context.streamSet.makeLoadedEngine (processorRate(), convert ? converted : midi, tempo, windowSeconds,
                                                  context.hostTempo.load());
    }

    // Set even when no stream had a valid slot, so such a group counts as prepared and is not
    // asked for again.
    prepared.ready = true;
    return prepared;
}

void ArmedGenerationStarter::prepareGroupAgain()
{
    std::vector<Stream> streams;
    double tempo = 120.0, window = 0.0, rate = 0.0;
    juce::uint64 serial = 0;
    {
        const juce::SpinLock::ScopedLockType lock (armedLock);
        // takeGroup clears `ready` when it hands the engines out, so the same group is built anew
        // for its next start, as it is after a rate change.
        const bool current = preparedGroup.ready && std::abs (preparedGroup.sampleRate - processorRate()) <= 1.0e-9;
        if (current || armed.parallelStreams.empty())
            return;

        streams = armed.parallelStreams;
        tempo = armed.tempo;
        window = armed.loopLengthSeconds;
        rate = armed.sampleRate;
        // Copied together with the streams, so the check after the build can tell whether they are
        // still the armed ones.
        serial = groupArmSerial;
    }

    auto prepared = prepareGroup (streams, tempo, window, rate);
    const juce::SpinLock::ScopedLockType lock (armedLock);
    // If another arming or a discard came during the build, the serial differs and the new engines
    // are dropped instead of replacing the current ones.
    if (serial == groupArmSerial && ! armed.parallelStreams.empty())
        std::swap (preparedGroup, prepared);
}

void ArmedGenerationStarter::prepareGroupIfAsked()
{
    // The exchange clears the flag before building, so a request that arrives during the build is
    // kept for the next call.
    if (groupPreparationNeeded.exchange (false))
        prepareGroupAgain();
}

void ArmedGenerationStarter::discardPreparedGroup()
{
    // Receives the old engines and, being declared before the lock, destroys them after it is
    // released.
    PreparedGroup discarded;
    const juce::SpinLock::ScopedLockType lock (armedLock);
    ++groupArmSerial;
    std::swap (preparedGroup, discarded);
}

//==============================================================================
void ArmedGenerationStarter::requestStart (When when) noexcept
{
    startInNextBlock = when == When::inNextBlock;
    switchAtLoopEnd = when == When::atLoopEnd;
    // Set last, because takeDueStart tests this flag first: a block that sees the request also
    // sees the mode it was made with.
    startRequested = true;
}

void ArmedGenerationStarter::cancelStart() noexcept
{
    startRequested = false;
    switchAtLoopEnd = false;
}

void ArmedGenerationStarter::requestStartIfArmed (bool orGroup)
{
    const juce::SpinLock::ScopedLockType lock (armedLock);
    if (! armed.midi.isEmpty() || (orGroup && ! armed.parallelStreams.empty()))
        startRequested = true;
}

bool ArmedGenerationStarter::isArmedFor (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (armedLock);
    // The target slot counts only while a generation's MIDI is armed, because arming a group or
    // clearing leaves the old targetSlot in place.
    if (armed.targetSlot == slot && ! armed.midi.isEmpty())
        return true;
    for (const auto& stream : armed.parallelStreams)
        if (stream.second == slot)
            return true;
    return false;
}

int ArmedGenerationStarter::getTargetSlot() const
{
    const juce::SpinLock::ScopedLockType lock (armedLock);
    return armed.targetSlot;
}

//==============================================================================
ArmedGenerationStarter::Decision ArmedGenerationStarter::takeDueStart (const BlockPosition& block, bool liveMode, bool loopRestarted)
{
    // All three flags are cleared, so neither the request nor its mode carries over to a later
    // block.
    if (liveMode && startRequested.load())
    {
        startRequested = false;
        startInNextBlock = false;
        switchAtLoopEnd = false;
        OVLogger::getInstance()->logInfo ("LiveMode: suppressed stale pendingGenAlignedPlayback trigger");
    }

    if (! startRequested.load())
        return {};

    const bool immediately = startInNextBlock.exchange (false);
    // Read without clearing: a switch that must wait for the loop to restart has to be seen again
    // by the next block.
    const bool atLoopEnd = switchAtLoopEnd.load();

    // While the generation engine plays, a loop-end switch depends on loopRestarted alone, even at
    // a bar line. If that engine is not playing, no loop will come round, so the ordinary rule
    // applies: start when the transport is stopped, when asked for the next block, or at a bar
    // line.
    const bool start = (atLoopEnd && context.generationEngine.isPlaying.load())
                           ? loopRestarted
                           : (! block.transportPlaying || immediately || block.atBarLine);
    if (! start)
        return {};

    Decision decision;
    decision.immediately = immediately;
    // Cleared only now that the start goes ahead; startRequested itself stays set until
    // finishStart.
    decision.switchedAtLoopEnd = switchAtLoopEnd.exchange (false);

    const juce::SpinLock::ScopedLockType lock (armedLock);
    decision.due = armed.parallelStreams.empty() ? Due::generation : Due::group;
    return decision;
}

bool ArmedGenerationStarter::takeGroup (Group& group)
{
    {
        const juce::SpinLock::ScopedLockType lock (armedLock);
        // Engines built at another rate than the processor's now are built again first.
        const bool sameRate = std::abs (preparedGroup.sampleRate - processorRate()) <= 1.0e-9;

        if (! preparedGroup.ready || ! sameRate)
        {
            // The start waits for the message thread's next turn and comes in the block after.
            groupPreparationNeeded = true;
            // Lets the retry start in the next block instead of waiting for another bar line;
            // startRequested is not touched here, so the request stays pending.
            startInNextBlock = true;
            return false;
        }

        // The swap moves pointers only, and whatever the caller's group held goes into
        // preparedGroup.
        std::swap (group, preparedGroup.group);
        // Marks the engines as handed out, so a second call cannot take the emptied group.
        preparedGroup.ready = false;
        preparedGroup.sampleRate = 0.0;
    }

    // The next start of this group (the host playing again) gets engines of its own.
    groupPreparationNeeded = true;
    return true;
}

/*
 * Turns the ticked generations into looping MIDI streams and hands them to the processor. build()
 * groups them by destination slot, takes the tempo from the first one and the window from the
 * longest loop, then has tileGeneration() fill that window with each loop. The tiles of a slot are
 * merged before closeHeldNotes() ends what still sounds, so every stream can repeat over the same
 * length. start() takes the finished plan and does nothing unless it is marked valid. Nothing is
 * kept between calls: the plan carries all the results.
 */
#include "ui/generations/SelectedPlayback.h"

#include "core/engines/GenerationTiming.h"
#include "core/engines/LoopCanonicalization.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"

#include <cmath>
#include <map>

namespace
{
// Passed on as the repeat limit; a 0.5 s loop needs 64 repeats to fill a 32 s window.
constexpr int maxRepeats = 64;

juce::String shortId (const juce::String& id)
{
    return id.substring (0, 8);
}

double sourceRateOf (const Generation& generation, double targetRate)
{
    return GenerationTiming::effectiveSampleRate (generation, targetRate);
}

/** The source without the note-ons that the rate conversion would move onto the loop's end,
    which is the next tile's first sample. */
juce::MidiBuffer withoutNoteOnsAtLoopEnd (const juce::MidiBuffer& midi, double sourceRate, double targetRate,
                                          double loopStart, double loopEnd)
{
    // Rounding can push a note from just inside the loop onto its end. For a 2 s loop going from
    // 96000 to 44100 Hz, source sample 191999 lands at 88199.54, which rounds to 88200, the loop's
    // full length, so the note-on is dropped.
    const auto loopSamples = std::llround ((loopEnd - loopStart) * targetRate);
    juce::MidiBuffer kept;

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOn (false))
        {
            const auto position = std::llround (((double) metadata.samplePosition / sourceRate - loopStart) * targetRate);
            // The second test limits the drop to note-ons that lie inside the loop at the source
            // rate; those at or past its end are passed on unchanged, as are all other events.
            if (position >= loopSamples && (double) metadata.samplePosition < std::llround (sourceRate * loopEnd))
                continue;
        }

        kept.addEvent (message, metadata.samplePosition);
    }

    return kept;
}
} // namespace

std::pair<double, double> SelectedPlayback::loopBoundsOf (const Generation& generation, double targetSampleRate)
{
    // An equal or reversed pair counts as no region, so a start and end of 4.0 fall through to the
    // bar length.
    if (generation.loopStartTime < generation.loopEndTime)
        return { generation.loopStartTime, generation.loopEndTime };

    // Without a loop region the clip loops over its whole bars, as everywhere else it plays.
    if (generation.midi.getNumEvents() > 0)
        return { 0.0, GenerationTiming::loopLengthSeconds (generation, targetSampleRate) };

    return { 0.0, 0.0 };
}

juce::MidiBuffer SelectedPlayback::tileGeneration (const Generation& generation, double targetRate, double windowSeconds,
                                                   int& eventCount)
{
    const auto [loopStart, loopEnd] = loopBoundsOf (generation, targetRate);
    const auto sourceRate = sourceRateOf (generation, targetRate);
    // The filter divides by the source rate and rounds to integers, so it runs only on finite
    // bounds and a positive, finite rate. Otherwise the MIDI goes on unfiltered.
    const auto source = (sourceRate > 0.0 && std::isfinite (sourceRate) && std::isfinite (loopStart) && std::isfinite (loopEnd))
                            ? withoutNoteOnsAtLoopEnd (generation.midi, sourceRate, targetRate, loopStart, loopEnd)
                            : generation.midi;

    const auto result = orvantis::canonicalizeLoopForPlayback (source, sourceRate, targetRate, loopStart, loopEnd,
                                                               windowSeconds, maxRepeats);
    auto* log = OVLogger::getInstance();

    // A failed generation adds no events and leaves `eventCount` alone, and build() carries on
    // with the rest.
    if (! result.success)
    {
        log->logInfo ("Gen " + shortId (generation.id) + " skipped: " + result.error + " (loopLen=" + juce::String (result.loopSamples)
                      + " window=" + juce::String (result.windowSamples) + " repeats=" + juce::String (result.repeats) + ")");
        return {};
    }

    eventCount += result.eventsCopied + result.boundaryNoteOffs;
    log->logDebug ("Gen " + shortId (generation.id) + ": " + juce::String (loopEnd - loopStart, 2) + "s loop canonicalized -> "
                   + juce::String (result.repeats) + "x repeats, " + juce::String (result.eventsCopied) + " events copied, "
                   + juce::String (result.boundaryNoteOffs) + " boundary offs synthesized");
    return result.midi;
}

void SelectedPlayback::closeHeldNotes (juce::MidiBuffer& buffer, int windowSamples)
{
    if (windowSamples < 1)
        return;

    // Held notes are counted, not flagged: two overlapping note-ons of one pitch on one channel
    // need two note-offs.
    int held[16][128] {};

    for (const auto metadata : buffer)
    {
        const auto m = metadata.getMessage();
        if (! m.isNoteOnOrOff())
            continue;

        auto& count = held[m.getChannel() - 1][m.getNoteNumber()];
        // A note-on with velocity 0 goes to the other branch as a note-off. The count stops at 0,
        // so a stray note-off cannot cancel a later note-on.
        if (m.isNoteOn (false))
            ++count;
        else if (count > 0)
            --count;
    }

    // The note-offs are added after the scan, not while iterating over the buffer. In a 96000
    // sample window they land on 95999, the last sample still inside it.
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            for (int i = 0; i < held[channel][note]; ++i)
                buffer.addEvent (juce::MidiMessage::noteOff (channel + 1, note), windowSamples - 1);
}

SelectedPlayback::Plan SelectedPlayback::build (const juce::Array<Generation>& generations, bool receiverMode,
                                                const std::function<int (const juce::String&)>& slotForUuid,
                                                double targetSampleRate)
{
    Plan plan;
    juce::Array<const Generation*> selected;

    // The pointers refer to the caller's array, so they hold only during this call; the plan keeps
    // finished MIDI buffers instead.
    for (const auto& generation : generations)
        if (generation.isSelectedForPlay)
            selected.add (&generation);

    if (selected.isEmpty())
        return plan;

    auto* log = OVLogger::getInstance();
    plan.selectedCount = selected.size();
    log->logInfo ("PlaySelected: " + juce::String (selected.size()) + " gens");

    // The map sorts by slot, which puts -1, the own output, first in the streams. Generations
    // whose routing finds no slot join that same group.
    std::map<int, juce::Array<const Generation*>> groups;
    for (auto* generation : selected)
    {
        auto slot = -1;
        if (receiverMode && generation->targetReceiverUuid.isNotEmpty() && slotForUuid != nullptr)
            slot = slotForUuid (generation->targetReceiverUuid);

        groups[slot].add (generation);
    }

    // The first ticked generation sets the tempo, in list order. Others that differ by more than
    // 0.01 BPM are not rescaled here, and one log line covers them all.
    plan.tempo = selected.getFirst()->generationTempo > 0.0 ? selected.getFirst()->generationTempo : Generation::fallbackTempo;
    for (auto* generation : selected)
    {
        if (generation->generationTempo > 0.0 && std::abs (generation->generationTempo - plan.tempo) > 0.01)
        {
            log->logInfo ("Mixed-tempo selection detected (using " + juce::String (plan.tempo, 2) + " BPM; gen "
                          + shortId (generation->id) + " was " + juce::String (generation->generationTempo, 2) + " BPM)");
            break;
        }
    }

    const auto targetRate = targetSampleRate > 0.0 ? targetSampleRate : Generation::fallbackSampleRate;

    for (auto* generation : selected)
    {
        const auto [start, end] = loopBoundsOf (*generation, targetRate);
        // Loops of 2, 4 and 8 s give an 8 s window, which they fill 4, 2 and 1 times. Lengths that
        // are not finite are left out.
        if (std::isfinite (end - start))
            plan.windowSeconds = juce::jmax (plan.windowSeconds, end - start);
    }

    // The plan returned here already has its count and tempo, but `valid` is still false, so
    // start() ignores it.
    if (! (plan.windowSeconds > 0.0))
    {
        log->logInfo ("PlaySelected: no valid loop window, aborting");
        return plan;
    }

    const auto windowSamples = (int) std::llround (targetRate * plan.windowSeconds);

    for (const auto& [slot, members] : groups)
    {
        juce::MidiBuffer merged;
        int eventCount = 0;

        // The arguments 0, -1, 0 copy every event from sample 0 on without shifting it.
        for (auto* generation : members)
            merged.addEvents (tileGeneration (*generation, targetRate, plan.windowSeconds, eventCount), 0, -1, 0);

        // This must follow the merge, so that notes held by several generations of the slot are
        // counted together.
        closeHeldNotes (merged, windowSamples);
        log->logDebug ("Slot " + juce::String (slot) + ": " + juce::String (members.size()) + " generations, "
                       + juce::String (eventCount) + " events");
        plan.streams.emplace_back (std::move (merged), slot);
    }

    plan.valid = true;
    return plan;
}

void SelectedPlayback::start (OrvantisAudioProcessor& processor, const Plan& plan)
{
    if (! plan.valid)
        return;

    if (processor.isSyncToDawEnabled())
        processor.armParallelGroupForSync (plan.streams, plan.tempo, plan.windowSeconds);
    else
        processor.playGenerationsParallel (plan.streams, plan.tempo, plan.windowSeconds);

    OVLogger::getInstance()->logInfo ("Playing " + juce::String (plan.selectedCount) + " generations across "
                                      + juce::String ((int) plan.streams.size()) + " parallel streams");
}

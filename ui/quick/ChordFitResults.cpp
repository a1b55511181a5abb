/*
 * Turns a mapped melody into generations the plug-in can hold. makeTiming renders the melody at
 * the host's and at the recording's tempo and works out both lengths; directResult wraps the host
 * version as a new generation, while markRunResult relabels one made by an algorithm.
 * makeNamesUnique settles file names against the manager and within the batch, so it belongs after
 * any relabelling, which changes the names.
 */
#include "ui/quick/ChordFitResults.h"

#include "core/engines/GenerationManager.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;

bool isHeld (const juce::String& name, const juce::Array<Generation>& generations)
{
    for (const auto& generation : generations)
        if (generation.filename == name)
            return true;
    return false;
}

double lastTimeStamp (const juce::MidiMessageSequence& sequence)
{
    double latest = 0.0;
    for (const auto* holder : sequence)
        latest = juce::jmax (latest, holder->message.getTimeStamp());
    return latest;
}
} // namespace

juce::MidiBuffer ChordFitResults::toSamples (const juce::MidiMessageSequence& sequence, int ticksPerQuarter, double sampleRate,
                                             double tempo)
{
    juce::MidiBuffer midi;
    // The sample rate is not checked here; makeTiming passes one above 0, and any other caller
    // must do the same.
    if (ticksPerQuarter <= 0 || ! (tempo > 0.0))
        return midi;

    // At 44100 Hz, 120 BPM and 480 ticks per quarter note this is 45.9375, which puts tick 480 at
    // sample 22050.
    const auto samplesPerTick = sampleRate * 60.0 / (tempo * ticksPerQuarter);
    constexpr auto largest = (double) std::numeric_limits<int>::max();
    for (const auto* holder : sequence)
    {
        const auto position = std::trunc (holder->message.getTimeStamp() * samplesPerTick);
        // The limit is applied while the value is still a double, since casting one outside int's
        // range is undefined. Events before 0 land on sample 0.
        midi.addEvent (holder->message, (int) juce::jlimit (0.0, largest, position));
    }
    return midi;
}

ChordFitResults::Timing ChordFitResults::makeTiming (const juce::MidiMessageSequence& mapped, int ticksPerQuarter, double lengthTicks,
                                                     double lengthSeconds, double sampleRate, double hostTempo, double recordingTempo)
{
    Timing timing;
    timing.sampleRate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    timing.hostTempo = hostTempo > 0.0 ? hostTempo : fallbackTempo;
    // Must follow the line above: a missing recording tempo takes the host tempo after that has
    // had its own fallback.
    timing.recordingTempo = recordingTempo > 0.0 ? recordingTempo : timing.hostTempo;
    timing.hostBuffer = toSamples (mapped, ticksPerQuarter, timing.sampleRate, timing.hostTempo);
    timing.recordingBuffer = toSamples (mapped, ticksPerQuarter, timing.sampleRate, timing.recordingTempo);

    // Without a given length the last event's time stands in, so silence after it is not counted.
    const auto length = lengthTicks > 0.0 ? lengthTicks : lastTimeStamp (mapped);
    if (length > 0.0 && ticksPerQuarter > 0)
    {
        // 7680 ticks at 480 per quarter note last 8 seconds at 120 BPM and 9.6 seconds at 100.
        timing.hostSeconds = 60.0 / timing.hostTempo * length / ticksPerQuarter;
        timing.recordingSeconds = 60.0 / timing.recordingTempo * length / ticksPerQuarter;
    }
    else
    {
        // No length to go by: the melody's own seconds when it has them, else the whole clip.
        timing.hostSeconds = timing.recordingSeconds = juce::jmax (0.0, lengthSeconds);
    }
    return timing;
}

Generation ChordFitResults::directResult (int number, const Timing& timing, juce::Time now)
{
    Generation generation;
    generation.id = Generation::makeId();
    // Number 3 at 14:05:09 gives "chordfit_3_140509.mid".
    generation.filename = "chordfit_" + juce::String (number) + "_" + now.formatted ("%H%M%S") + ".mid";
    // The buffer, generationTempo and loopEndTime all come from the host tempo and must change
    // together, or the loop would no longer fit the notes.
    generation.midi = timing.hostBuffer;
    generation.transformationType = "chordfit";
    generation.algorithmName = "chordfit";
    generation.parameters = juce::var();
    generation.isFavorite = false;
    generation.timestamp = now.toMilliseconds();
    generation.generationTempo = timing.hostTempo;
    generation.sampleRateHz = timing.sampleRate;
    generation.targetReceiverUuid = juce::String();
    generation.isSelectedForPlay = false;
    generation.loopStartTime = 0.0;
    generation.loopEndTime = timing.hostSeconds;
    return generation;
}

// Adds its prefixes without looking for existing ones, so it must run once per result; a second
// call would prefix both texts again.
void ChordFitResults::markRunResult (Generation& result, double hostSeconds)
{
    // Without a length of its own the request's trimmed loop stands.
    if (hostSeconds > 0.0)
        result.loopEndTime = hostSeconds;
    result.transformationType = "chordfit+" + result.algorithmName;
    result.filename = "chordfit_" + result.filename;
}

juce::String ChordFitResults::uniqueName (const juce::String& wanted, const GenerationManager& manager, const juce::StringArray& alsoTaken)
{
    const auto taken = [&] (const juce::String& name) { return isHeld (name, manager.getGenerations()) || alsoTaken.contains (name); };

    if (! taken (wanted))
        return wanted;

    // "a.mid" becomes "a_2.mid". A dot in first place does not start an extension, so ".mid"
    // becomes ".mid_2".
    const auto dot = wanted.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? wanted.substring (0, dot) : wanted;
    const auto extension = dot > 0 ? wanted.substring (dot) : juce::String();
    // Needs no upper bound: only finitely many names are taken, so some number is free.
    for (int n = 2;; ++n)
        if (const auto candidate = stem + "_" + juce::String (n) + extension; ! taken (candidate))
            return candidate;
}

void ChordFitResults::makeNamesUnique (juce::Array<Generation>& results, const GenerationManager& manager)
{
    // The manager does not hold these results' new names yet, so they are collected here. Two
    // results both called "x.mid" become "x.mid" and "x_2.mid", the earlier one keeping its name.
    juce::StringArray named;
    for (auto& result : results)
    {
        result.filename = uniqueName (result.filename, manager, named);
        named.add (result.filename);
    }
}

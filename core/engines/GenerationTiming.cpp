/*
 * Derives lengths and rates from a generation's stored fields. Sample times become seconds through
 * effectiveSampleRate(), bars come from the effective tempo, and the loop length falls back to the
 * clip length when no loop is set. Nothing is cached or shared, so each call reflects the fields
 * as they are at that moment.
 */
#include "core/engines/GenerationTiming.h"

#include "core/engines/TimingLimits.h"

#include <cmath>

double GenerationTiming::effectiveSampleRate (const Generation& generation, double processorSampleRate) noexcept
{
    return TimingLimits::sampleRateOr (generation.sampleRateHz,
                                       TimingLimits::sampleRateOr (processorSampleRate, Generation::fallbackSampleRate));
}

double GenerationTiming::barSeconds (const Generation& generation) noexcept
{
    // At 120 BPM a beat lasts 0.5 s and the bar 2 s.
    return 60.0 / generation.getEffectiveTempo() * 4.0;
}

double GenerationTiming::lastEventSeconds (const Generation& generation, double processorSampleRate) noexcept
{
    if (generation.midi.getNumEvents() == 0)
        return 0.0;

    // Events before sample 0 count as lying at 0, so the result is not negative.
    const auto lastSample = juce::jmax (0, generation.midi.getLastEventTime());
    return TimingLimits::phraseSecondsOrZero (lastSample / effectiveSampleRate (generation, processorSampleRate));
}

double GenerationTiming::clipLengthSeconds (const Generation& generation, double processorSampleRate) noexcept
{
    const auto bar = barSeconds (generation);
    const auto last = lastEventSeconds (generation, processorSampleRate);
    // With 2 s bars, a last event at 4.1 s gives ceil (2.05) = 3 bars, so 6 s. The small
    // subtraction keeps an event on a bar line, at 4 s plus a rounding error, from adding a whole
    // extra bar.
    auto length = juce::jmax (std::ceil (last / bar - 1.0e-9) * bar, bar);

    // The loop end is taken as it is, not rounded to bars: a loop up to 7 s turns 6 s into 7 s.
    const auto loopEnd = TimingLimits::phraseSecondsOrZero (generation.loopEndTime);
    if (generation.loopStartTime < loopEnd && length < loopEnd)
        length = loopEnd;

    return length;
}

double GenerationTiming::armLoopLengthSeconds (const Generation& generation) noexcept
{
    constexpr double fallbackSeconds = 4.0;

    // Written as a negation so that a loop end that is not a number also takes the fallback.
    if (! (generation.loopEndTime > 0.0))
        return fallbackSeconds;

    const auto length = generation.loopEndTime - generation.loopStartTime;
    return length > 0.0 ? length : fallbackSeconds;
}

double GenerationTiming::loopLengthSeconds (const Generation& generation, double processorSampleRate) noexcept
{
    const auto start = TimingLimits::phraseSecondsOrZero (generation.loopStartTime);
    const auto end = TimingLimits::phraseSecondsOrZero (generation.loopEndTime);

    if (end > start)
        return end - start;

    return clipLengthSeconds (generation, processorSampleRate);
}

juce::MidiBuffer GenerationTiming::loopRegionMidi (const Generation& generation, double processorSampleRate)
{
    if (generation.playsWholeClip())
        return generation.midi;

    const auto rate = effectiveSampleRate (generation, processorSampleRate);
    const auto start = (int) std::llround (TimingLimits::phraseSecondsOrZero (generation.loopStartTime) * rate);
    const auto end = (int) std::llround (TimingLimits::phraseSecondsOrZero (generation.loopEndTime) * rate);

    juce::MidiBuffer region;
    // Marks the notes whose note-on was taken into the region and that have not ended yet.
    bool held[16][128] {};

    for (const auto metadata : generation.midi)
    {
        const auto message = metadata.getMessage();
        const auto pos = metadata.samplePosition;
        // Messages without a channel, such as sysex, report channel 0; the clamp keeps the index
        // within the table.
        const auto channel = juce::jlimit (1, 16, message.getChannel()) - 1;

        if (message.isNoteOn())
        {
            if (pos < start || pos >= end)
                continue;
            held[channel][message.getNoteNumber()] = true;
        }
        else if (message.isNoteOff())
        {
            // The note-off of a note that began outside the region is dropped. One that belongs to
            // a kept note is kept even after the loop end, and the clamp below moves it there.
            if (! held[channel][message.getNoteNumber()])
                continue;
            held[channel][message.getNoteNumber()] = false;
        }
        else if (pos < start || pos > end)
        {
            continue;
        }

        // With a region from 44100 to 132300, a note-on at 88200 moves to 44100 and its note-off
        // at 150000 is clamped to 88200.
        region.addEvent (message, juce::jlimit (0, end - start, pos - start));
    }

    // Notes whose note-off never came are closed at the region's end, so none is left hanging.
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (held[channel][note])
                region.addEvent (juce::MidiMessage::noteOff (channel + 1, note), end - start);

    return region;
}

/*
 * Stamps each new generation with the current time, hands out ids, and reads tempo and sample rate
 * through TimingLimits, with 120 and 44100 as fallbacks.
 */
#include "core/engines/Generation.h"

#include "core/engines/TimingLimits.h"

Generation::Generation() : timestamp (juce::Time::currentTimeMillis()) {}

juce::String Generation::makeId()
{
    return juce::Uuid().toString();
}

double Generation::getEffectiveTempo() const noexcept
{
    return TimingLimits::tempoOr (generationTempo, fallbackTempo);
}

double Generation::getEffectiveSampleRate() const noexcept
{
    return TimingLimits::sampleRateOr (sampleRateHz, fallbackSampleRate);
}

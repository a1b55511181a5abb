/*
 * Stamps a generation with its creation time, makes UUID ids, and substitutes fallbacks for
 * unusable tempos and rates.
 */
#include "core/Generation.h"

#include <cmath>

namespace
{
double positiveOr (double value, double fallback) noexcept
{
    // NaN fails the comparison and infinity the finite test.
    return value > 0.0 && std::isfinite (value) ? value : fallback;
}
} // namespace

Generation::Generation() : timestamp (juce::Time::currentTimeMillis()) {}

juce::String Generation::makeId()
{
    return juce::Uuid().toString();
}

double Generation::getEffectiveTempo() const noexcept
{
    return positiveOr (generationTempo, fallbackTempo);
}

double Generation::getEffectiveSampleRate() const noexcept
{
    return positiveOr (sampleRateHz, fallbackSampleRate);
}

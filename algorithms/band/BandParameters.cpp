/*
 * Reads optional settings out of a juce::var with fallbacks, and turns bar and tick counts into
 * bounded bar numbers.
 */
#include "algorithms/band/BandParameters.h"

bool BandParameters::has (const juce::var& values, const juce::Identifier& key)
{
    return values.isObject() && values.hasProperty (key) && ! values[key].isMethod();
}

juce::String BandParameters::text (const juce::var& values, const juce::Identifier& key, const juce::String& fallback)
{
    return has (values, key) ? values[key].toString() : fallback;
}

int BandParameters::integer (const juce::var& values, const juce::Identifier& key, int fallback)
{
    // The fallback covers only an absent property: a present text without digits reads as 0.
    return has (values, key) ? (int) values[key] : fallback;
}

int BandParameters::clampBars (int bars) noexcept
{
    return bars <= 0 ? 0 : juce::jmin (bars, maxBars);
}

int BandParameters::barsCovering (juce::int64 endTick, juce::int64 ticksPerBarValue) noexcept
{
    if (ticksPerBarValue <= 0 || endTick <= 0)
        return 1;

    // Rounds up: at 1920 ticks per bar, 1920 gives 1 and 1921 gives 3840 / 1920 = 2.
    const auto bars = (endTick + ticksPerBarValue - 1) / ticksPerBarValue;
    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) maxBars, bars);
}

juce::String BandParameters::emDash()
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94"));
}

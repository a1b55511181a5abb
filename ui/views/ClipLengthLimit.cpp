/*
 * Derives the length cap from the tempo and measures clips against it; a file's last tick is first
 * laid out as whole bars and then goes through the same check as a length in seconds.
 */
#include "ui/views/ClipLengthLimit.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "core/engines/TimingLimits.h"

#include <cmath>

namespace
{
constexpr double fallbackTempo = 120.0;
constexpr double beatsPerBar = 4.0;
} // namespace

double ClipLengthLimit::longestSeconds (double tempo) noexcept
{
    const auto barSeconds = beatsPerBar * 60.0 / TimingLimits::tempoOr (tempo, fallbackTempo);
    // The cap in bars stretches as the tempo falls: a bar lasts 2 s at 120 BPM and 4 s at 60.
    return juce::jmin (TimingLimits::maximumPhraseSeconds, AlgorithmFileIO::maximumInputBars * barSeconds);
}

bool ClipLengthLimit::exceeds (double seconds, double tempo) noexcept
{
    // NaN would slip through the comparison, so non-finite values are caught first.
    return ! std::isfinite (seconds) || seconds > longestSeconds (tempo);
}

double ClipLengthLimit::wholeBarsSeconds (double lastEventTick, int ticksPerQuarter, double tempo) noexcept
{
    if (ticksPerQuarter <= 0)
        return 0.0;

    const auto barSeconds = beatsPerBar * 60.0 / tempo;
    const auto seconds = lastEventTick / ticksPerQuarter * 60.0 / tempo;
    // The small tolerance keeps rounding error from adding a bar: 1920 ticks at 480 per quarter
    // stay 1 bar, 1921 become 2.
    const auto bars = std::ceil (seconds / barSeconds - 1.0e-9);
    return juce::jmax (0.0, bars) * barSeconds;
}

bool ClipLengthLimit::fileExceeds (double lastEventTick, int ticksPerQuarter, double tempo) noexcept
{
    return exceeds (wholeBarsSeconds (lastEventTick, ticksPerQuarter, tempo), tempo);
}

juce::String ClipLengthLimit::tooLongProblem (double tempo)
{
    const auto minutes = (int) std::floor (longestSeconds (tempo) / 60.0);
    return "It lasts longer than " + juce::String (minutes) + " minutes at this tempo, more than a phrase can be.";
}

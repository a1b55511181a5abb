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
    return juce::jmin (TimingLimits::maximumPhraseSeconds, AlgorithmFileIO::maximumInputBars * barSeconds);
}

bool ClipLengthLimit::exceeds (double seconds, double tempo) noexcept
{
    return ! std::isfinite (seconds) || seconds > longestSeconds (tempo);
}

juce::String ClipLengthLimit::tooLongProblem (double tempo)
{
    const auto minutes = (int) std::floor (longestSeconds (tempo) / 60.0);
    return "It lasts longer than " + juce::String (minutes) + " minutes at this tempo, more than a phrase can be.";
}

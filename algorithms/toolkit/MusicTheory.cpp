/*
 * Estimates a phrase's key by summing note durations into twelve pitch-class bins and correlating
 * them with a major and a minor profile at each of the twelve tonics. The bins' mean and squared
 * deviations are computed once, since turning the profile to another tonic changes neither. The
 * best and second-best scores give the margin, which together with the amount of evidence sets the
 * confidence flag.
 */
#include "algorithms/toolkit/MusicTheory.h"

#include "algorithms/toolkit/KeyProfiles.h"

#include <cmath>

namespace MidiAlgorithms::MusicTheory
{
namespace
{
using Histogram = std::array<double, 12>;

double correlate (const Histogram& bins, double mean, double binSquares, int tonic,
                  const std::array<double, 12>& profile, double profileMean, double profileSquares) noexcept
{
    const auto denominator = std::sqrt (profileSquares * binSquares);
    // No notes, or twelve equal bins, make the denominator 0; the negated test turns away NaN as
    // well.
    if (! (denominator > 0.0))
        return 0.0;

    double sum = 0.0;
    // Profile entry j meets the bin j semitones above the tonic: for tonic 7, j = 7 reads bin 2.
    for (int j = 0; j < 12; ++j)
        sum += (bins[(size_t) ((tonic + j) % 12)] - mean) * (profile[(size_t) j] - profileMean);

    return sum / denominator;
}

bool isLowConfidence (double best, double margin, double evidenceBeats) noexcept
{
    if (best < 0.6)
        return true;

    // A margin of 0.03 is enough at 3 beats but too small at 5.
    const auto marginThreshold = evidenceBeats >= 4.0 ? 0.05 : 0.01;
    return margin < marginThreshold || evidenceBeats < 1.0;
}
} // namespace

KeyEstimate detectKeyKS (const std::vector<NoteEvent>& notes, int ticksPerQuarter)
{
    Histogram bins {};
    double totalTicks = 0.0;

    for (const auto& note : notes)
    {
        if (note.pitch < 0)
            continue;

        bins[(size_t) (note.pitch % 12)] += note.durationTicks;
        totalTicks += note.durationTicks;
    }

    double mean = 0.0;
    for (auto x : bins)
        mean += x;
    mean /= 12.0;

    double binSquares = 0.0;
    for (auto x : bins)
        binSquares += (x - mean) * (x - mean);

    // -2 lies below any correlation, so the first two candidates always replace both start values.
    double best = -2.0, second = -2.0;
    int bestTonic = 0;
    bool bestIsMajor = true;

    const auto consider = [&] (double r, int tonic, bool major)
    {
        // On a tie the earlier candidate stays and the equal score becomes second, so the margin
        // is 0.
        if (r > best)
        {
            second = best;
            best = r;
            bestTonic = tonic;
            bestIsMajor = major;
        }
        else if (r > second)
        {
            second = r;
        }
    };

    for (int tonic = 0; tonic < 12; ++tonic)
    {
        consider (correlate (bins, mean, binSquares, tonic, majorKeyProfile, majorKeyProfileMean, majorKeyProfileSquares), tonic, true);
        consider (correlate (bins, mean, binSquares, tonic, minorKeyProfile, minorKeyProfileMean, minorKeyProfileSquares), tonic, false);
    }

    KeyEstimate estimate;
    estimate.tonic = bestTonic;
    estimate.mode = bestIsMajor ? "Major" : "Minor";
    estimate.correlation = best;
    estimate.margin = best - second;
    estimate.evidenceBeats = totalTicks / (double) juce::jmax (1, ticksPerQuarter);
    estimate.lowConfidence = isLowConfidence (best, estimate.margin, estimate.evidenceBeats);
    return estimate;
}
} // namespace MidiAlgorithms::MusicTheory

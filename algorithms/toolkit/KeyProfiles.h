#pragma once

#include <array>

namespace MidiAlgorithms::MusicTheory
{
/** The Krumhansl-Kessler probe-tone ratings, index 0 the tonic, then upward by semitone. */
inline constexpr std::array<double, 12> majorKeyProfile { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
inline constexpr std::array<double, 12> minorKeyProfile { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

inline constexpr double majorKeyProfileMean = 3.4825;
inline constexpr double minorKeyProfileMean = 3.7091666666666665;

/** Sums of squares of the mean-centred profiles. */
inline constexpr double majorKeyProfileSquares = 19.146225;
inline constexpr double minorKeyProfileSquares = 16.007091666666668;
} // namespace MidiAlgorithms::MusicTheory

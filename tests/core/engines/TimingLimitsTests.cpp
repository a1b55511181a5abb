/*
 * Checks the limits that keep tempo, sample rate and phrase length usable. Values outside a range,
 * NaN and infinities included, must give the fallback, while values inside it come back unchanged.
 * The last test ties the maxima together, so raising one limit can break it.
 */
#include "core/engines/AlgorithmMidiFiles.h"
#include "core/engines/TimingLimits.h"

#include <gtest/gtest.h>

#include <limits>

TEST (TimingLimits, TempoRateAndLengthOutsideTheirRangesTakeTheFallback)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    for (double bpm : { 0.0, -120.0, 0.001, 4.9, 1000.1, 5.0e7, 1.0e12, nan, inf })
        EXPECT_EQ (TimingLimits::tempoOr (bpm, 120.0), 120.0) << bpm;
    // Both ends belong to the range: 5 and 1000 pass, 4.9 and 1000.1 do not.
    for (double bpm : { 5.0, 60.0, 97.5, 999.0, 1000.0 })
        EXPECT_EQ (TimingLimits::tempoOr (bpm, 120.0), bpm) << bpm;

    for (double hz : { 0.0, 1.0, 999.0, 1.0e7, nan, -inf })
        EXPECT_EQ (TimingLimits::sampleRateOr (hz, 44100.0), 44100.0) << hz;
    for (double hz : { 8000.0, 44100.0, 48000.0, 192000.0, 768000.0 })
        EXPECT_EQ (TimingLimits::sampleRateOr (hz, 44100.0), hz) << hz;

    for (double seconds : { -1.0, 2700.5, 1.0e300, nan, inf })
        EXPECT_EQ (TimingLimits::phraseSecondsOrZero (seconds), 0.0) << seconds;
    // Zero is both a valid length and the fallback, so a caller can't tell them apart.
    for (double seconds : { 0.0, 2.5, 2700.0 })
        EXPECT_EQ (TimingLimits::phraseSecondsOrZero (seconds), seconds) << seconds;
}

TEST (TimingLimits, TheLongestPhraseAtTheHighestRateStillFitsASamplePosition)
{
    // For example, 2700 seconds at 768000 Hz is 2073600000 samples, just under the int maximum of
    // 2147483647.
    EXPECT_LT (TimingLimits::maximumPhraseSeconds * TimingLimits::maximumSampleRate, (double) std::numeric_limits<int>::max());
    EXPECT_LT (TimingLimits::maximumPhraseSeconds * TimingLimits::maximumTempo / 60.0 * AlgorithmMidiFiles::ticksPerQuarterNote,
               (double) std::numeric_limits<int>::max());
    // A file's tempo is 24 bits of microseconds per quarter note.
    EXPECT_LT (60000000.0 / TimingLimits::minimumTempo, (double) 0xffffff);
}

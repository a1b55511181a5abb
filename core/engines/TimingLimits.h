#pragma once

/** The ranges in which a tempo, a sample rate or a phrase length read from a project or a file
    is believed. Outside them a value is corrupt or hostile (a tempo of 0.001 or 1e12, a loop end
    of 1e300 seconds) and is replaced by the same fallback a value of 0 or less gets, so no
    conversion to ticks or samples downstream can overflow.

    The ranges are generous: every tempo a host offers, every sample rate an interface runs at,
    and phrases far longer than anyone records. Within them, seconds x rate fits a 32-bit sample
    position and seconds x tempo a 32-bit tick count at 480 ticks per quarter note. */
class TimingLimits
{
public:
    TimingLimits() = delete;

    static constexpr double minimumTempo = 5.0;            ///< BPM; a file's tempo is 24 bits of microseconds, at least 3.6 BPM
    static constexpr double maximumTempo = 1000.0;         ///< BPM
    static constexpr double minimumSampleRate = 1000.0;    ///< Hz
    static constexpr double maximumSampleRate = 768000.0;  ///< Hz
    static constexpr double maximumPhraseSeconds = 2700.0; ///< 45 minutes; x 768000 Hz stays below 2^31 samples

    static bool isUsableTempo (double bpm) noexcept;
    static bool isUsableSampleRate (double hz) noexcept;

    /** `bpm` when it is a usable tempo, else `fallback`. */
    static double tempoOr (double bpm, double fallback) noexcept;

    /** `hz` when it is a usable sample rate, else `fallback`. */
    static double sampleRateOr (double hz, double fallback) noexcept;

    /** True when two sample rates are the same rate, so that material made at one plays at the
        other unchanged. */
    static bool isSameSampleRate (double a, double b) noexcept;

    /** `seconds` when it is a finite time from 0 to maximumPhraseSeconds, else 0 (none). */
    static double phraseSecondsOrZero (double seconds) noexcept;
};

#pragma once

#include "ui/algorithms/AlgorithmInput.h"

#include <juce_core/juce_core.h>

/** The one "arranger" request of a click on the Band tab's Generate: its parameter object and
    what the click's completion needs to know of it later (bars, structure, tempo), fixed at the
    click so that changes made while the arranger runs do not reach the finished tracks. */
struct BandRequest
{
    /** The six choices as the chips show them. */
    struct Choices
    {
        int inputType = 0; ///< 0 chords, anything else melody
        juce::String genre { "House" };
        int structure = 0; ///< 1 song, anything else loop
        juce::String energy { "Mid" };
        juce::String chordPattern { "Mixed" };
        juce::String bassPattern { "Mixed" };
    };

    /** Sub-phases of a song, each as long as the loop. */
    static constexpr int songPhases = 10;

    juce::var parameters;
    int numBars = 1;             ///< bars of the loop region
    bool isSong = false;         ///< the structure at the click
    double recordingTempo = 0.0; ///< the take's tempo at the click

    /** Bars of the arrangement: the loop's bars, ten times for a song. */
    int getTotalBars() const noexcept { return isSong ? numBars * songPhases : numBars; }

    /** The status line while the arranger runs. */
    juce::String getRunningStatus() const;

    /** Bars of four beats in `seconds` at `tempo`, rounded to the nearest (ties to even), at
        least 1; 1 for a tempo that is no tempo. */
    static int barsIn (double seconds, double tempo) noexcept;

    /** The request for `choices` on `input` (whose loop must be usable), with the take's and the
        host's tempo of this moment. */
    static BandRequest build (const Choices& choices, const AlgorithmInput& input, double recordingTempo, double hostTempo);
};

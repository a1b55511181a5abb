#pragma once

#include "algorithms/toolkit/MidiPattern.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace MidiAlgorithms::MusicTheory
{
/** The key of a phrase and how clear the decision was. */
struct KeyEstimate
{
    int tonic = 0;            ///< pitch class 0 (C) to 11 (B)
    juce::String mode { "Major" }; ///< "Major" or "Minor"
    double correlation = 0.0; ///< of the chosen key, -1 to 1
    double margin = 0.0;      ///< chosen key's correlation minus the second best, 0 or more
    double evidenceBeats = 0.0; ///< summed note durations in quarter notes
    bool lowConfidence = true;
};

/** Krumhansl-Schmuckler key estimate: the duration-weighted pitch-class profile correlated with
    the Krumhansl-Kessler profiles of the 24 major and minor keys. Ties go to the lower tonic and,
    within one tonic, to major. Only pitch and durationTicks are read; a note with a negative
    pitch is left out. ticksPerQuarter below 1 is read as 1. Never fails; no notes give C
    "Major" of low confidence. Allocates nothing beyond the result's text. */
KeyEstimate detectKeyKS (const std::vector<NoteEvent>& notes, int ticksPerQuarter);
} // namespace MidiAlgorithms::MusicTheory

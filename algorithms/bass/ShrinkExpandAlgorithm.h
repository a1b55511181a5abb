#pragma once

#include "algorithms/toolkit/BaseAlgorithm.h"
#include "algorithms/toolkit/MidiPattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Stretches or compresses the whole input phrase in time by one factor, at an unchanged tempo:
    a factor of 2 makes the phrase last twice as many beats. Registered under "shrinkexpand".

    One result per run, whatever the variation count; no random numbers. The object holds no
    state, so several runs may use it at once. */
class ShrinkExpandAlgorithm : public BaseAlgorithm
{
public:
    ShrinkExpandAlgorithm() = default;

    juce::String getName() const override { return "shrinkexpand"; }
    juce::String getDisplayName() const override { return "Shrink or Expand"; }
    juce::String getFileTag() const override { return "ShrinkExpand"; }
    juce::String getInfoText() const override { return "Shorten or lengthen notes"; }
    int getExpectedVariantCount() const override { return 1; }
    bool requiresParameters() const override { return true; }

    /** Reads "expansionFactor" (or a bare text or number as the parameter object) and writes one
        file. The result's label is set even when the run fails. */
    std::vector<Result> process (const juce::File& inputMidiFile,
                                 const juce::File& outputDir,
                                 const Parameters& params,
                                 int variationCount) override;

    /** The factor a parameter object asks for: a text such as "1.5x" or "2X", or a number, that
        lies less than 0.01 from one of the allowed factors (0.1, 0.25, 0.5, 0.75, 1.25, 1.5, 2,
        3, 4) is used unchanged; anything else, 1 included, gives 1.25. */
    static double readFactor (const juce::var& values);

    /** The label of a factor: its default text form with "." written as "_", then "x"
        (1.5 gives "1_5x"). */
    static juce::String labelFor (double factor);

    /** Scales every tick of `pattern` by `factor`: starts, lengths, tempo, time-signature and
        controller ticks (rounded half away from zero). A note then ends one tick before the next
        repetition of its key that would start while it sounds; with a factor below 1 notes are
        also cut at the new pattern end. Every note keeps at least one tick. */
    static void scalePattern (MidiAlgorithms::MidiPattern& pattern, double factor);

private:
    /** One track of the result: every track is scaled, whatever it holds. */
    static juce::MidiMessageSequence scaledTrack (const juce::MidiMessageSequence& track, int trackIndex, int ticksPerQuarter, double factor);
};

#pragma once

#include "core/engines/Generation.h"
#include "ui/algorithms/AlgorithmInput.h"

/** The test generation of the Bypass button: the loop region as it is, with no algorithm run. */
class BypassGeneration
{
public:
    /** The generation for `input` at the given tempos and rate; `nowMs` names and stamps it. */
    static Generation make (const AlgorithmInput& input, double hostTempo, double recordingTempo,
                            double sampleRate, juce::int64 nowMs);
};

#pragma once

#include "algorithms/registry/AlgorithmManager.h"

#include <juce_core/juce_core.h>

/** Inserts the 11 registered algorithms, each built with no arguments, under their ids in
    registration order: "shrinkexpand", "bassfromchord", "melodyvariationmarkov",
    "melodyvariationy", "chordmelodyshuffle", "acidbass", "chordgen", "motifextractor",
    "chord2melody", "arranger", "riffgenerator". The processor's constructor calls it once. */
void registerBuiltInAlgorithms (AlgorithmManager& manager);

/** The ids of the registered algorithms in registration order. */
juce::StringArray getBuiltInAlgorithmIds();

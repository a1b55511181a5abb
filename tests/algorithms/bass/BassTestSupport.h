#pragma once

#include "helpers/AlgorithmTestFiles.h"

/** The fixture builders of the bass and rearranging algorithms' tests: the shared ones for every
    algorithm that reads and writes MIDI files. */
namespace orvantis::test::bass
{
using namespace orvantis::test::algorithms;
} // namespace orvantis::test::bass

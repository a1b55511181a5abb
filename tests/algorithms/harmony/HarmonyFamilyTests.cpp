/*
 * Enters the chord generator and the chord-to-melody algorithm in the shared AlgorithmFamily
 * suite, so that the tests defined there run once for each of them.
 */
#include "../AlgorithmFamilyContract.h"
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "helpers/AlgorithmTestFiles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvantis::test;
using namespace orvantis::test::algorithms;

namespace
{
// A member supplies its id, a factory, an input builder and two names. The factory and the input
// are lambdas, so a new object is built on each call and tests share no state through them.
INSTANTIATE_TEST_SUITE_P (Harmony, AlgorithmFamily,
                          ::testing::Values (AlgorithmFamilyMember { "chordgen",
                                                                     [] { return std::make_unique<ChordGeneratorAlgorithm>(); },
                                                                     [] { return chordProgressionInput(); },
                                                                     { "Chords1", "Chords2" } },
                                             AlgorithmFamilyMember { "chord2melody",
                                                                     [] { return std::make_unique<Chord2MelodyAlgorithm>(); },
                                                                     [] { return chordProgressionInput(); },
                                                                     { "C2M1", "C2M2" } }),
                          nameOf);
} // namespace

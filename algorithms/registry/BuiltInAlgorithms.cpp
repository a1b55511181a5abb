/*
 * Fills the manager's map with the built-in algorithms and lists their ids. Each object supplies
 * its own key through getName(), while the id list is written out by hand, so a new algorithm
 * needs an entry in both functions.
 */
#include "algorithms/registry/BuiltInAlgorithms.h"

#include "algorithms/band/ArrangerAlgorithm.h"
#include "algorithms/band/MotifExtractorAlgorithm.h"
#include "algorithms/band/RiffGeneratorAlgorithm.h"
#include "algorithms/bass/AcidBassAlgorithm.h"
#include "algorithms/bass/BassFromChordAlgorithm.h"
#include "algorithms/bass/ChordMelodyShuffleAlgorithm.h"
#include "algorithms/bass/ShrinkExpandAlgorithm.h"
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"
#include "algorithms/harmony/ChordGeneratorAlgorithm.h"
#include "algorithms/melody/MelodyVariationMarkovAlgorithm.h"
#include "algorithms/melody/MelodyVariationYAlgorithm.h"

namespace
{
void add (AlgorithmManager& manager, std::unique_ptr<BaseAlgorithm> algorithm)
{
    // The name is read while the pointer still owns the object. emplace keeps an existing entry,
    // so a second algorithm with the same id would be destroyed instead of replacing the first.
    auto id = algorithm->getName();
    manager.algorithms.emplace (std::move (id), std::move (algorithm));
}
} // namespace

void registerBuiltInAlgorithms (AlgorithmManager& manager)
{
    add (manager, std::make_unique<ShrinkExpandAlgorithm>());
    add (manager, std::make_unique<BassFromChordAlgorithm>());
    add (manager, std::make_unique<MelodyVariationMarkovAlgorithm>());
    add (manager, std::make_unique<MelodyVariationYAlgorithm>());
    add (manager, std::make_unique<ChordMelodyShuffleAlgorithm>());
    add (manager, std::make_unique<AcidBassAlgorithm>());
    add (manager, std::make_unique<ChordGeneratorAlgorithm>());
    add (manager, std::make_unique<MotifExtractorAlgorithm>());
    add (manager, std::make_unique<Chord2MelodyAlgorithm>());
    add (manager, std::make_unique<ArrangerAlgorithm>());
    add (manager, std::make_unique<RiffGeneratorAlgorithm>());
}

juce::StringArray getBuiltInAlgorithmIds()
{
    // The map sorts by key and cannot give back the registration order, so this list must follow
    // the add() calls above.
    return { "shrinkexpand", "bassfromchord", "melodyvariationmarkov", "melodyvariationy",
             "chordmelodyshuffle", "acidbass", "chordgen", "motifextractor",
             "chord2melody", "arranger", "riffgenerator" };
}

#include "algorithms/harmony/ChordGeneratorAlgorithm.h"

ChordGeneratorAlgorithm::ChordGeneratorAlgorithm()
    : PlaceholderAlgorithm ({ "chordgen",
                              "Chord Generator",
                              "ChordGen",
                              "Generate chords from melody",
                              1,
                              true })
{
}

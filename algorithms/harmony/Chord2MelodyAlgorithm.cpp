#include "algorithms/harmony/Chord2MelodyAlgorithm.h"

Chord2MelodyAlgorithm::Chord2MelodyAlgorithm()
    : PlaceholderAlgorithm ({ "chord2melody",
                              "Chord to Melody",
                              "Chord2Mel",
                              "Generates melodic lines from chord progressions",
                              1,
                              true })
{
}

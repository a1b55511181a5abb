#include "algorithms/band/RiffGeneratorAlgorithm.h"

RiffGeneratorAlgorithm::RiffGeneratorAlgorithm()
    : PlaceholderAlgorithm ({ "riffgenerator",
                              "Riff Generator",
                              "Riff",
                              "Generate rhythmic chord-tone riffs",
                              5,
                              true })
{
}

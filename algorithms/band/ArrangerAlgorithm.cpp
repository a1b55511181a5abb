#include "algorithms/band/ArrangerAlgorithm.h"

ArrangerAlgorithm::ArrangerAlgorithm()
    : PlaceholderAlgorithm ({ "arranger",
                              "Band Arranger",
                              "Band",
                              "Generate a full band arrangement",
                              5,
                              true })
{
}

#include "algorithms/band/MotifExtractorAlgorithm.h"

MotifExtractorAlgorithm::MotifExtractorAlgorithm()
    : PlaceholderAlgorithm ({ "motifextractor",
                              "Motif Extractor",
                              "MotifExtract",
                              "Extract and arrange musical motifs",
                              1,
                              true })
{
}

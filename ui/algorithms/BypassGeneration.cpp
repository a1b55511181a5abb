#include "ui/algorithms/BypassGeneration.h"

Generation BypassGeneration::make (const AlgorithmInput&, double, double, double, juce::int64) { return {}; }

#include "ui/algorithms/VariationParameterSets.h"

std::vector<juce::var> VariationParameterSets::generate (const AlgorithmEditorSnapshot::Card&, const juce::var&, int, const RandomSource&) { return {}; }
std::vector<float> VariationParameterSets::spread (float, int, float, float) { return {}; }
std::vector<int> VariationParameterSets::choiceIndexes (int, int, int, const RandomSource&) { return {}; }
std::vector<bool> VariationParameterSets::alternation (bool, int) { return {}; }

#include "ui/algorithms/GenerateRequestPlan.h"

std::vector<GenerateRequestPlan::Request> GenerateRequestPlan::build (const AlgorithmEditorSnapshot&, const VariationParameterSets::RandomSource&) { return {}; }
bool GenerateRequestPlan::needsCardByCard (const AlgorithmEditorSnapshot&) { return false; }

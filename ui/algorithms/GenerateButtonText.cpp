#include "ui/algorithms/GenerateButtonText.h"

#include "ui/PrimaryButton.h"

juce::String GenerateButtonText::running() { return "Generating..."; }
juce::String GenerateButtonText::idle (int) { return "Generate"; }
void GenerateButtonText::update (PrimaryButton&, int) {}

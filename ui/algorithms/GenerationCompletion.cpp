#include "ui/algorithms/GenerationCompletion.h"

#include "core/PluginProcessor.h"

void GenerationCompletion::inheritReceiver (juce::Array<Generation>&, const GenerationManager&) {}
double GenerationCompletion::armLoopLength (const Generation&) { return 4.0; }
bool GenerationCompletion::addAndArm (juce::Array<Generation>, OrvantisAudioProcessor&) { return false; }

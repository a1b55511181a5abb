#include "ui/algorithms/RegenerateInPlace.h"

#include "core/PluginProcessor.h"

RegenerateInPlace::RegenerateInPlace (OrvantisAudioProcessor& p, GenerateRequestDispatcher::RequestSender s, AlertPresenter a)
    : processor (p), sender (std::move (s)), showAlert (std::move (a)), running (std::make_shared<int> (0)) {}
RegenerateInPlace::~RegenerateInPlace() = default;
void RegenerateInPlace::regenerate (const juce::String&, const juce::String&, const AlgorithmInput&) { juce::ignoreUnused (processor); }
bool RegenerateInPlace::isFromScratch (const juce::String& id) { return id == "melody-pattern" || id == "chord-markov"; }
juce::var RegenerateInPlace::buildParameters (const juce::var&, const AlgorithmInput&) { return {}; }
bool RegenerateInPlace::applyResult (GenerationManager&, const juce::String&, const Generation&) { return false; }
juce::MidiBuffer RegenerateInPlace::makeFromScratch (const Generation&, double, double, juce::Random&) { return {}; }
int RegenerateInPlace::getNumRunning() const noexcept { return *running; }

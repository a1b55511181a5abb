#include "ui/algorithms/AlgorithmGenerateController.h"

#include "core/PluginProcessor.h"
#include "ui/PrimaryButton.h"

AlgorithmGenerateController::AlgorithmGenerateController (OrvantisAudioProcessor& p, juce::Component& c, PrimaryButton& b)
    : processor (p), panel (&c), generateButton (b) {}
AlgorithmGenerateController::~AlgorithmGenerateController() = default;
void AlgorithmGenerateController::setAlertPresenter (AlertPresenter presenter) { alertPresenter = std::move (presenter); }
void AlgorithmGenerateController::setRequestSender (GenerateRequestDispatcher::RequestSender) {}
void AlgorithmGenerateController::onGenerateButtonClicked() {}
void AlgorithmGenerateController::onAlgorithmsComplete (juce::Array<Generation>) {}
void AlgorithmGenerateController::updateGenerateButtonText (int n) { lastSelectedCount = n; }
void AlgorithmGenerateController::onCountChanged (int) {}
void AlgorithmGenerateController::onBypassClicked (const PianoRoll*) {}
void AlgorithmGenerateController::regenerateWithAlgorithm (const juce::String&, const juce::String&, const PianoRoll*) {}
bool AlgorithmGenerateController::isGenerating() const noexcept { return false; }
void AlgorithmGenerateController::finishClick (const GenerateRequestDispatcher::ClickSummary&) {}
bool AlgorithmGenerateController::hasTake (const AlgorithmInput&) const { juce::ignoreUnused (processor); return false; }
void AlgorithmGenerateController::alert (const juce::String&, const juce::String&) {}

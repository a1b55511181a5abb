/*
 * Takes a Generate click from the editors' snapshot to finished generations in the processor, and
 * handles Bypass and regenerate beside it. A click passes its checks, locks the button and hands
 * its requests to the dispatcher, which reports back through onAlgorithmsComplete() with results
 * and through finishClick() at the end. Only finishClick() unlocks the button again. The
 * dispatcher and the regenerator are built from the same request sender, and refusals and failures
 * all go through alert().
 */
#include "ui/algorithms/AlgorithmGenerateController.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/widgets/PrimaryButton.h"
#include "ui/algorithms/BypassGeneration.h"
#include "ui/algorithms/GenerateButtonText.h"
#include "ui/algorithms/GenerateRequestPlan.h"
#include "ui/algorithms/GenerationCompletion.h"
#include "ui/algorithms/GenerationCountStore.h"

namespace
{
juce::String failureMessage (const GenerateRequestDispatcher::ClickSummary& summary)
{
    // With every request failed the counts would add nothing; otherwise 2 failures out of 5 read
    // "2 of 5 requests generated no variations".
    if (summary.numFailed >= summary.numRequests)
        return "No variations were generated. Check the log for details.";

    return juce::String (summary.numFailed) + " of " + juce::String (summary.numRequests)
           + " requests generated no variations. Check the log for details.";
}

void logDispatch (const AlgorithmEditorSnapshot& snapshot, bool cardByCard)
{
    auto* log = OVLogger::getInstance();
    const auto selected = snapshot.getSelectedIds();
    log->logInfo ("AlgorithmPanel: Starting generation with " + juce::String (selected.size())
                  + " algorithms, variationCount=" + juce::String (snapshot.resultsCount));

    // Logs the selected cards up to and including the first one that varies, then stops.
    for (const auto& card : snapshot.cards)
    {
        if (! card.isOn)
            continue;

        const auto varies = card.anyVaryOn();
        log->logDebug ("AlgorithmPanel: anyTogglesEnabled(" + card.id + ") = " + (varies ? "true" : "false"));
        if (varies)
            break;
    }

    if (! cardByCard)
        return;

    // A results count below 1 is logged as 1.
    for (const auto& card : snapshot.cards)
        if (card.isOn && card.anyVaryOn())
            log->logInfo ("AlgorithmPanel: Generating " + juce::String (std::max (1, snapshot.resultsCount))
                          + " variations for " + card.id + " with parameter exploration");
}
} // namespace

AlgorithmGenerateController::AlgorithmGenerateController (OrvantisAudioProcessor& p, juce::Component& owner, PrimaryButton& button)
    : processor (p), panel (&owner), generateButton (button)
{
    // Creates the dispatcher and the regenerator, so both exist from construction on. The
    // processor and the button are held by reference and must outlive this object.
    setRequestSender (GenerateRequestDispatcher::senderFor (processor));
}

AlgorithmGenerateController::~AlgorithmGenerateController() = default;

void AlgorithmGenerateController::setAlertPresenter (AlertPresenter presenter)
{
    alertPresenter = std::move (presenter);
}

void AlgorithmGenerateController::setRequestSender (GenerateRequestDispatcher::RequestSender sender)
{
    // The sender is copied here because the regenerator needs it too. Call this only between
    // clicks: the old dispatcher goes, and with it the completion that would enable the button
    // again.
    dispatcher = std::make_unique<GenerateRequestDispatcher> (sender);
    // The callback goes through alert(), so a presenter installed later also applies to the
    // regenerator's messages.
    regenerator = std::make_unique<RegenerateInPlace> (processor, sender,
                                                       [this] (const juce::String& title, const juce::String& message) { alert (title, message); });
}

bool AlgorithmGenerateController::isGenerating() const noexcept
{
    return dispatcher != nullptr && dispatcher->isBusy();
}

bool AlgorithmGenerateController::hasTake (const AlgorithmInput& input) const
{
    // A roll is not enough while recording is still under way: the record state must be Stopped.
    return input.hasPianoRoll && processor.getRecordState() == RecordState::Stopped;
}

void AlgorithmGenerateController::alert (const juce::String& title, const juce::String& message)
{
    if (alertPresenter)
    {
        alertPresenter (title, message);
        return;
    }

    // The safe pointer gives null once the panel is gone, and the box then opens without an
    // associated component.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", panel.getComponent());
}

void AlgorithmGenerateController::onGenerateButtonClicked()
{
    if (isGenerating())
        return;

    // Without an installed takeSnapshot the empty snapshot has no piano roll, so the click ends at
    // the "No Recording" alert.
    const auto snapshot = takeSnapshot ? takeSnapshot() : AlgorithmEditorSnapshot {};

    if (! hasTake (snapshot.input))
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    const auto selected = snapshot.getSelectedIds();
    if (selected.isEmpty())
    {
        alert ("No Algorithms Selected", "Please select at least one algorithm.");
        return;
    }

    // Kept for the caption that finishClick() restores. updateGenerateButtonText() overwrites it
    // when the selection changes during the run, so the caption then fits the newer selection.
    lastSelectedCount = selected.size();
    auto requests = GenerateRequestPlan::build (snapshot);

    // The button is locked before the dispatch, so that a completion, however early, has the last
    // word on its state.
    generateButton.setEnabled (false);
    generateButton.setText (GenerateButtonText::running());

    logDispatch (snapshot, GenerateRequestPlan::needsCardByCard (snapshot));

    // The dispatcher goes with this object, and drops what completes after it.
    dispatcher->dispatch (snapshot.input.loopMidi, std::move (requests),
                          [this] (juce::Array<Generation> results) { onAlgorithmsComplete (std::move (results)); },
                          [this] (const GenerateRequestDispatcher::ClickSummary& summary) { finishClick (summary); });
}

void AlgorithmGenerateController::onAlgorithmsComplete (juce::Array<Generation> results)
{
    // The size is logged before the results are moved on.
    OVLogger::getInstance()->logInfo ("AlgorithmPanel: Received " + juce::String (results.size()) + " generated variations");
    GenerationCompletion::addAndArm (std::move (results), processor);
}

void AlgorithmGenerateController::finishClick (const GenerateRequestDispatcher::ClickSummary& summary)
{
    // Runs once the click is over, whether or not requests failed, and unlocks the button before
    // any alert comes up.
    generateButton.setEnabled (true);
    generateButton.setText (GenerateButtonText::idle (lastSelectedCount));

    if (summary.numFailed > 0)
        alert ("Generation Failed", failureMessage (summary));
}

void AlgorithmGenerateController::updateGenerateButtonText (int numSelectedCards)
{
    lastSelectedCount = numSelectedCards;
    GenerateButtonText::update (generateButton, numSelectedCards);
}

void AlgorithmGenerateController::onCountChanged (int count)
{
    GenerationCountStore::store (count);
}

void AlgorithmGenerateController::onBypassClicked (const PianoRoll* inputPianoRoll)
{
    // Reads the roll directly instead of taking a snapshot, since no card needs to be selected for
    // this.
    const auto input = AlgorithmInput::fromPianoRoll (inputPianoRoll);
    if (! hasTake (input))
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    // The loop region's sample times are at the roll's rate, so the generation carries that rate.
    processor.addGeneration (BypassGeneration::make (input, processor.getHostTempo(), processor.getRecordingTempo(),
                                                     input.sampleRate, juce::Time::currentTimeMillis()));
    OVLogger::getInstance()->logInfo ("AlgorithmPanel: Created bypass generation (no algorithm processing)");
}

void AlgorithmGenerateController::regenerateWithAlgorithm (const juce::String& algorithmId, const juce::String& generationId,
                                                           const PianoRoll* inputPianoRoll)
{
    // Makes no hasTake() check of its own; a null roll reaches the regenerator as an input with
    // hasPianoRoll false.
    regenerator->regenerate (algorithmId, generationId, AlgorithmInput::fromPianoRoll (inputPianoRoll));
}

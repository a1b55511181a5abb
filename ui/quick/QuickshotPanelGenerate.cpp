// The Quickshot panel's Generate: the request built from the choices, sent through the dispatcher,
// and the results it brings back.

#include "ui/quick/QuickshotPanel.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/algorithms/AlgorithmInput.h"
#include "ui/algorithms/GenerateButtonText.h"
#include "ui/views/PianoRoll.h"

//==============================================================================
// Generate.

void QuickshotPanel::setAlertPresenter (AlertPresenter presenter)
{
    // An empty presenter is accepted too: alert() then falls back to the message box.
    alertPresenter = std::move (presenter);
}

// Builds a new dispatcher around the sender, because the sender is handed over at construction.
// The old dispatcher is destroyed here, so set the sender before the first click rather than
// during a run.
void QuickshotPanel::setRequestSender (GenerateRequestDispatcher::RequestSender sender)
{
    dispatcher = std::make_unique<GenerateRequestDispatcher> (std::move (sender), 1);
}

void QuickshotPanel::setRandomSource (QuickshotRequest::RandomSource source)
{
    // An empty source is replaced by the shared generator, so randomSource stays callable after
    // this.
    randomSource = source ? std::move (source) : QuickshotRequest::systemRandom();
}

void QuickshotPanel::alert (const juce::String& title, const juce::String& message)
{
    if (alertPresenter)
    {
        alertPresenter (title, message);
        return;
    }

    // The box is asynchronous, so the click handler returns at once instead of waiting for the
    // user to dismiss it.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

void QuickshotPanel::onGenerateClicked()
{
    // A click during a run is dropped, not queued.
    if (dispatcher->isBusy())
        return;

    if (pianoRoll == nullptr || processor.getRecordState() != RecordState::Stopped)
    {
        alert ("No Recording", "Please record some MIDI first.");
        return;
    }

    const auto input = AlgorithmInput::fromPianoRoll (pianoRoll);

    // The roll's chords may have changed since the last detection, so the type is checked again
    // before readChoices() uses it. Rows and labels are rebuilt only when the type differs, and a
    // type the user chose by hand is left alone.
    if (! manualInputType)
    {
        const auto detected = detectedInputType();
        if (detected != inputType)
        {
            showInputType (detected);
            updateActionLabels();
            updateParamsForAction();
        }
        autoDetectLabel.setText (autoDetected, juce::dontSendNotification);
    }

    const QuickshotRequest::Loop loop {
        input.loopStart, input.loopEnd, AlgorithmInput::chordTempoFor (input.tempo, processor.getRecordingTempo(), processor.getHostTempo())
    };
    // The build gives nothing for a loop that is empty, reversed or not finite. The button has not
    // been touched yet, so this return needs no clean-up.
    auto request = QuickshotRequest::build (readChoices(), input.chords, loop, randomSource);
    if (! request)
    {
        alert (AlgorithmInput::emptyLoopTitle, AlgorithmInput::emptyLoopMessage);
        return;
    }

    // Disabled only after the last early return, because finishClick() is what enables it again.
    generateButton.setEnabled (false);
    generateButton.setText (GenerateButtonText::running());

    // The log line reads the request, so it has to come before the move into the vector below.
    OVLogger::getInstance()->logInfo ("QuickshotPanel: Generating with " + request->algorithmIds.joinIntoString (", ")
                                      + ", variations=" + request->params.getProperty ("variationCount", 1).toString());

    std::vector<GenerateRequestPlan::Request> requests;
    requests.push_back (std::move (*request));
    // The dispatcher goes with this panel, and drops a completion that arrives after it.
    dispatcher->dispatch (
        input.loopMidi, std::move (requests), [this] (juce::Array<Generation> results) { onResults (std::move (results)); },
        [this] (const GenerateRequestDispatcher::ClickSummary& summary) { finishClick (summary); });
}

void QuickshotPanel::onResults (juce::Array<Generation> results)
{
    OVLogger::getInstance()->logInfo ("QuickshotPanel: Received " + juce::String (results.size()) + " variations");
    // The results keep the names and routing the runner gave them.
    processor.addAndArmGenerations (results);
}

// Ends the click: restores the button first, so it is usable again whether or not the alert
// follows.
void QuickshotPanel::finishClick (const GenerateRequestDispatcher::ClickSummary& summary)
{
    generateButton.setEnabled (true);
    generateButton.setText (GenerateButtonText::idle (1));

    if (summary.numGenerations == 0)
        alert ("Generation Failed", "No variations were generated. Check the log for details.");
}

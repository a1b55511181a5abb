// The ChordFit tab's Generate run: the chord fit applied to the melody, the direct results and
// the post-processing requests, and the end of the click.

#include "ui/quick/ChordFitTab.h"

#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/algorithms/GenerateRequestPlan.h"
#include "ui/quick/ChordFitResults.h"

namespace
{
OVLogger& logger()
{
    return *OVLogger::getInstance();
}
} // namespace

//==============================================================================
juce::StringArray ChordFitTab::selectedAlgorithmIds() const
{
    juce::StringArray ids;
    // Card 0 stands for the direct results and is tested on its own in onGenerateClicked, so the
    // scan for algorithms starts at 1.
    for (int i = 1; i < algorithmCards.size(); ++i)
        if (algorithmCards[i]->isSelected)
            ids.add (algorithmCards[i]->id);
    return ids;
}

// A click lasts from here to finishClick. Direct results are added at once, while algorithm
// results come in later through addRunResults.
void ChordFitTab::onGenerateClicked()
{
    if (busy)
        return;

    if (chordData.chords.empty())
    {
        alert ("No Chord Reference", "Please load a chord progression first.");
        return;
    }

    if (melodySequence.getNumEvents() == 0)
    {
        alert ("No Melody", "Please load or record a melody first.");
        return;
    }

    // Set only after both input checks, because their early returns do not pass through
    // finishClick, which clears it again.
    busy = true;
    // Stays false until a batch of this click has been armed, which lets addRunResults arm the
    // first one and merely add the rest.
    clickArmed = false;
    generateButton.setEnabled (false);
    generateButton.setText ("Processing...");

    const auto mode = ChordFit::modeForComboId (mappingModeCombo.getSelectedId());
    const auto mapped = ChordFit::applyChordFit (melodySequence, melodyTicksPerQuarter, chordData, mode);
    logger().logInfo (juce::String ("ChordFitTab: Applied chord fit, mode=") + ChordFit::logName (mode) + ", input events="
                      + juce::String (melodySequence.getNumEvents()) + ", output events=" + juce::String (mapped.getNumEvents()));

    const auto ids = selectedAlgorithmIds();
    const auto count = countSelector.selectedCount;
    const auto timing =
        ChordFitResults::makeTiming (mapped, melodyTicksPerQuarter, melodyLengthTicks, melodyLengthSeconds,
                                     processor.getCurrentSampleRate(), processor.getHostTempo(), processor.getRecordingTempo());

    // Direct results are made when card 0 is selected, or when nothing else is. With a count of 3,
    // card 0 and two algorithms, the click gives 3 direct results and 3 requests as well.
    if (count > 0 && (ids.isEmpty() || algorithmCards[0]->isSelected))
    {
        const auto now = juce::Time::getCurrentTime();
        juce::Array<Generation> results;
        for (int i = 1; i <= count; ++i)
            results.add (ChordFitResults::directResult (i, timing, now));
        ChordFitResults::makeNamesUnique (results, processor.getGenerationManager());
        clickArmed = processor.addAndArmGenerations (results);
    }

    // Without algorithms nothing is dispatched, so no callback would end the click.
    if (ids.isEmpty())
    {
        finishClick();
        return;
    }

    // The var shares ownership of this reference-counted object, so it needs no delete, and copies
    // of the var refer to the same object.
    auto* params = new juce::DynamicObject();
    params->setProperty ("loopDurationSeconds", timing.recordingSeconds);
    const juce::var parameters (params);

    std::vector<GenerateRequestPlan::Request> requests;
    // Each request carries the whole id list: a count of 3 with two ids makes 3 requests, not 6.
    for (int i = 0; i < count; ++i)
        requests.push_back ({ ids, parameters });

    // The dispatcher goes with this tab, and drops what completes after it.
    const auto hostSeconds = timing.hostSeconds;
    dispatcher->dispatch (
        timing.recordingBuffer, std::move (requests),
        [this, hostSeconds] (juce::Array<Generation> results) { addRunResults (std::move (results), hostSeconds); },
        [this] (const GenerateRequestDispatcher::ClickSummary& summary)
        {
            // The click ends before the alert, so the button is already restored when the message
            // appears.
            finishClick();
            if (summary.numGenerations == 0)
                alert ("Generation Failed", "No variations were generated.");
        });
}

void ChordFitTab::addRunResults (juce::Array<Generation> results, double hostSeconds)
{
    for (auto& result : results)
        ChordFitResults::markRunResult (result, hostSeconds);
    // Names are settled against the existing generations before the batch joins them.
    ChordFitResults::makeNamesUnique (results, processor.getGenerationManager());

    if (! clickArmed)
        clickArmed = processor.addAndArmGenerations (results);
    else
        processor.addGenerations (results);
}

void ChordFitTab::finishClick()
{
    // Cleared before updateGenerateButtonState, which decides whether the button is enabled; this
    // method does not enable it outright.
    busy = false;
    generateButton.setText ("GENERATE");
    updateGenerateButtonState();
}

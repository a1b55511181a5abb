#pragma once

#include "core/engines/Generation.h"
#include "ui/algorithms/AlgorithmEditorSnapshot.h"
#include "ui/algorithms/GenerateRequestDispatcher.h"
#include "ui/algorithms/RegenerateInPlace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrvantisAudioProcessor;
class PianoRoll;
class PrimaryButton;

/** The Pro tab's way out: Generate, its completion, the count handler, the Bypass test
    generation and regenerate in place. The panel owns one, hands it a way to take the snapshot
    of its editors, and forwards its button clicks and the editor's regenerate requests to it.

    One click's requests run a few at a time; the Generate button stays disabled (and reads
    "Generating...") until every request of the click has completed; the click's failures are
    reported in one alert. Message thread only.
*/
class AlgorithmGenerateController
{
public:
    using AlertPresenter = RegenerateInPlace::AlertPresenter;

    /** `panel` is the alerts' associated component; `generateButton` is the button it drives. */
    AlgorithmGenerateController (OrvantisAudioProcessor& processor, juce::Component& panel, PrimaryButton& generateButton);
    ~AlgorithmGenerateController();

    /** Installed by the panel: the editors as they are now (with the input from inputPianoRoll). */
    std::function<AlgorithmEditorSnapshot()> takeSnapshot;

    /** Replaces the alert window (tests). Default: an asynchronous warning box with "OK". */
    void setAlertPresenter (AlertPresenter presenter);

    /** Replaces the way requests leave (tests). Default: the processor's executeAlgorithmsAsync. */
    void setRequestSender (GenerateRequestDispatcher::RequestSender sender);

    /** The Generate button's click. */
    void onGenerateButtonClicked();

    /** One request's generations: added, routed like the newest existing one, the first armed. */
    void onAlgorithmsComplete (juce::Array<Generation> results);

    /** Brings the idle caption in line with `numSelectedCards` (kept while a click runs). */
    void updateGenerateButtonText (int numSelectedCards);

    /** The count selector's handler: stores the count in the settings and saves. */
    void onCountChanged (int count);

    /** The Bypass button: the loop region of `inputPianoRoll` becomes a generation as it is. */
    void onBypassClicked (const PianoRoll* inputPianoRoll);

    /** Regenerates one generation in place from the loop region of `inputPianoRoll`. */
    void regenerateWithAlgorithm (const juce::String& algorithmId, const juce::String& generationId,
                                  const PianoRoll* inputPianoRoll);

    /** True while a click's requests run. */
    bool isGenerating() const noexcept;

private:
    void finishClick (const GenerateRequestDispatcher::ClickSummary& summary);
    bool hasTake (const AlgorithmInput& input) const;
    void alert (const juce::String& title, const juce::String& message);

    OrvantisAudioProcessor& processor;
    juce::Component::SafePointer<juce::Component> panel;
    PrimaryButton& generateButton;
    AlertPresenter alertPresenter;
    std::unique_ptr<GenerateRequestDispatcher> dispatcher;
    std::unique_ptr<RegenerateInPlace> regenerator;
    int lastSelectedCount = 0;

    JUCE_DECLARE_NON_COPYABLE (AlgorithmGenerateController)
};

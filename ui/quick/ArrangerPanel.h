#pragma once

#include "core/engines/BackgroundJobs.h"
#include "core/engines/BandTrackRegeneration.h"
#include "core/engines/Generation.h"
#include "ui/algorithms/GenerateRequestDispatcher.h"
#include "ui/quick/BandRequest.h"
#include "ui/quick/BandTrackRequest.h"
#include "ui/widgets/ChipSelector.h"
#include "ui/widgets/OrvantisHelpOverlay.h"
#include "ui/widgets/PrimaryButton.h"

#include <functional>
#include <memory>

class OrvantisAudioProcessor;
class PianoRoll;

/** The Band tab: six choices and one click turn the master input's loop region into a five-track
    arrangement (the input, its counterpart, bass, motif and drums) as one "arranger" request.
    The tracks arrive selected for playing together, routed to receivers whose names suit them,
    and the first is armed for the next bar. Single tracks are made again in place on request.

    The choices are kept in the settings under "arranger" and reach the file shortly after a
    change, and at the latest when the tab goes. Message thread only; a request's completion and a
    regeneration's result that arrive after the tab is gone are dropped. */
class ArrangerPanel : public juce::Component, private juce::Timer
{
public:
    using AlertPresenter = std::function<void (const juce::String& title, const juce::String& message)>;

    explicit ArrangerPanel (OrvantisAudioProcessor&);
    ~ArrangerPanel() override;

    /** The master input; set by the owner right after construction. */
    PianoRoll* pianoRoll = nullptr;

    /** The Generate button's click: sends the request for the loop region. */
    void onGenerateClicked();

    /** Chooses the input type from the roll's chords (melody without any) until the user picks
        one; called after each chord segmentation of the master input. */
    void updateAutoDetection();

    /** Makes the band track `generationId` again in place on a thread of its own; a refused
        request only logs why. */
    void regenerateTrack (const juce::String& generationId);

    /** The worker of a regeneration: runs on its own thread with its own copies; its result
        reaches the panel only while the panel exists. Replaceable for tests. */
    std::function<void (const BandTrackRequest&, const BackgroundJobs::Ticket&)> singleTrackWorker;

    /** Puts a regeneration's new track in place of the generation's clip (message thread). */
    void applyRegeneratedTrack (const juce::String& generationId, const BandTrackRegeneration::Outcome& outcome);

    /** Replaces the alert window (tests). Default: an asynchronous warning box with "OK". */
    void setAlertPresenter (AlertPresenter presenter) { alertPresenter = std::move (presenter); }

    /** Replaces the way the request leaves (tests). Default: the processor's executeAlgorithmsAsync. */
    void setRequestSender (GenerateRequestDispatcher::RequestSender sender);

    /** The choices as the chips show them now. */
    BandRequest::Choices getChoices() const;

    /** True until the completion of the running request has arrived. */
    bool isGenerating() const noexcept { return dispatcher != nullptr && dispatcher->isBusy(); }

    juce::Component* getGenerateButton() noexcept { return &generateButton; }
    PrimaryButton& getPrimaryButton() noexcept { return generateButton; }
    juce::Button& getHelpButton() noexcept { return helpButton; }
    OrvantisHelpOverlay& getHelpOverlay() noexcept { return helpOverlay; }
    ChipSelector& getInputTypeChips() noexcept { return inputTypeChips; }
    ChipSelector& getGenreChips() noexcept { return genreChips; }
    ChipSelector& getStructureChips() noexcept { return structureChips; }
    ChipSelector& getEnergyChips() noexcept { return energyChips; }
    ChipSelector& getChordPatternChips() noexcept { return chordPatternChips; }
    ChipSelector& getBassPatternChips() noexcept { return bassPatternChips; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getAutoDetectLabel() noexcept { return autoDetectLabel; }
    int getInputType() const noexcept { return inputType; }

    /** The two separators' tops (0 before the first layout). */
    int getFirstSeparatorY() const noexcept { return firstSeparatorY; }
    int getSecondSeparatorY() const noexcept { return secondSeparatorY; }

    /** The help text the help button shows. */
    static juce::String getHelpText();

    /** The button's idle text for a structure chip index. */
    static juce::String idleButtonText (int structureIndex);

    /** Milliseconds from the last change of a choice to the settings file's save. */
    static constexpr int saveDelayMs = 1500;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buildControls();
    void restoreChoices();
    void installHandlers();
    void storeChoice (const juce::String& key, int index);
    void timerCallback() override;
    void saveChoicesIfChanged();
    void selectInputTypeQuietly (int index);
    void applyDetectedInputType();
    void showHelp();
    void alert (const juce::String& title, const juce::String& message);
    void onTracksArrived (juce::Array<Generation> tracks, const BandRequest& request);
    void runSingleTrack (const BandTrackRequest& request, const BackgroundJobs::Ticket& ticket);

    OrvantisAudioProcessor& processor;
    int inputType = 0;
    bool manualInputType = false;

    juce::Label inputTypeLabel;
    ChipSelector inputTypeChips;
    juce::Label autoDetectLabel;
    juce::Label genreLabel;
    ChipSelector genreChips;
    juce::Label structureLabel;
    ChipSelector structureChips;
    juce::Label energyLabel;
    ChipSelector energyChips;
    juce::Label chordPatternLabel;
    ChipSelector chordPatternChips;
    juce::Label bassPatternLabel;
    ChipSelector bassPatternChips;
    juce::Label statusLabel;
    juce::TextButton helpButton { "?" };
    OrvantisHelpOverlay helpOverlay;
    PrimaryButton generateButton;

    int firstSeparatorY = 0;
    int secondSeparatorY = 0;
    bool choicesChanged = false;

    AlertPresenter alertPresenter;
    std::unique_ptr<GenerateRequestDispatcher> dispatcher;

    // Last member: retired first, so no worker's result reaches a panel being destroyed.
    BackgroundJobs::Owner jobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangerPanel)
};

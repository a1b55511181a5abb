#pragma once

#include "ai/OrvantisAI.h"
#include "core/engines/BackgroundJobs.h"
#include "core/engines/RecordState.h"
#include "settings/MidiHistoryEntry.h"
#include "ui/master/ArrowIndicator.h"
#include "ui/master/GenerationTabs.h"
#include "ui/master/MasterHeaderButtons.h"
#include "ui/master/MasterInputController.h"
#include "ui/master/MasterPanelLayout.h"
#include "ui/master/MasterPanelWindows.h"
#include "ui/master/MasterTransportStrip.h"
#include "ui/master/SliderTextLookAndFeel.h"
#include "ui/quick/CreateFromScratchOverlay.h"
#include "ui/views/PianoRoll.h"
#include "ui/widgets/DraggableSeparator.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AIPromptTab;
class LLMProvider;
class MidiHistoryOverlay;
class OrvantisAudioProcessor;
class PromptViewerWindow;
class TestMidiMenu;
class TranscriptionControls;

/** The master panel, the left half of the editor: the master input (auto-record switch, record,
    play/stop and create buttons, the recording line, the piano roll with the master phrase) over
    the five generation tabs, with a separator between them and a collapse arrow on its right edge.

    The master input has five sources: a recording (by the record button or the host transport),
    a MIDI file dropped on or loaded into the roll, a generation sent to the input, an entry of
    the MIDI history, and a test phrase. Each one replaces the processor's take through the
    MasterInputController, which shows it in the roll, writes its length and loop for the saved
    state and adds it to the MIDI history (a generation is there already); the panel shows the
    outcome in its buttons and lines and recomputes the chord lane. The master phrase plays
    through the processor's bar-aligned start.

    The panel is the view: the controller holds the input's state, MasterTransportStrip the
    transport and status line, MasterHeaderButtons the buttons in the top right corner,
    GenerationTabs the tabs, MasterPanelLayout the places of the parts
    and MasterPanelWindows what it opens.

    Message thread only; the processor outlives the panel. */
class LeftPanel : public juce::Component, public juce::Timer, public juce::ChangeListener
{
public:
    /** The tabs' indices, as GenerationTabs numbers them. */
    enum TabIndex
    {
        easyTabIndex = GenerationTabs::easyTabIndex,
        proTabIndex = GenerationTabs::proTabIndex,
        aiTabIndex = GenerationTabs::aiTabIndex,
        chordFitTabIndex = GenerationTabs::chordFitTabIndex,
        bandTabIndex = GenerationTabs::bandTabIndex,
        numTabs = GenerationTabs::numTabs
    };

    explicit LeftPanel (OrvantisAudioProcessor&);
    ~LeftPanel() override;

    /** Folds the panel into the editor's narrow strip or opens it again; tells onCollapsedChanged. */
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept { return collapsed; }

    /** The arrow on the right edge that folds and opens the panel. */
    juce::ArrowButton* getCollapseArrow() const noexcept { return collapseArrow.get(); }

    /** Installed by the editor: called with the new state when the panel folds or opens. */
    void setOnCollapsedChanged (std::function<void (bool)> callback) { onCollapsedChanged = std::move (callback); }

    /** Installed by the editor: called once the master input shows a change of the take or of
        the recording, whichever source brought it (a recording, a file, a generation, a history
        entry, a test phrase, a transcription, clips made from scratch). */
    void setOnInputChanged (std::function<void()> callback) { onInputChanged = std::move (callback); }

    /** Installed by the editor: called when the play button has stopped the playing master phrase. */
    void setOnMasterPlayStopped (std::function<void()> callback) { onMasterPlayStopped = std::move (callback); }
    const std::function<void()>& getOnMasterPlayStopped() const noexcept { return onMasterPlayStopped; }

    /** Makes a generation the master input (its MIDI in samples at `sampleRate`). */
    void loadMidiFromGeneration (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds);

    /** Fills the roll's chord lane from its loop region and lets the tabs re-detect their input. */
    void runChordSegmentation();

    /** Opens (creating it once) the MIDI history overlay over the editor. */
    void showMidiHistoryOverlay();

    /** Opens the settings window, or brings the open one to the front. */
    void showSettingsWindow();

    /** Slides the create-from-scratch overlay open in place of the tabs (building it on the first
        opening), or closed. */
    void setCreateOverlayOpen (bool open);

    using CreatedClip = MasterInputController::CreatedClip;

    /** What the create overlay's results do: the first becomes the master input (started again on
        the next bar when the master was playing) and every one becomes a generation. */
    void addCreatedClips (const std::vector<CreatedClip>& clips);

    /** "+Master": the master phrase starts on the next bar with a generation, unless a recording
        runs, there is no take yet or it plays already. */
    void startMasterWithGeneration();

    /** "+Master": the master phrase stops with the generations and its button shows it. */
    void stopMasterWithGenerations();

    /** Shows the workflow map over the editor. */
    void showWorkflowHelp();

    //==============================================================================
    // The AI tab (LeftPanelAIRun.cpp): one language-model request per variation, strictly one
    // after another, each usable answer a generation; the hosted service's allowance on the
    // Generate button; the prompt viewer and the post-processing test.

    /** The AI tab's input line: the take's key, tempo, bars, notes and range. */
    void updateAI2InputInfo();

    /** Asks the hosted service for its allowance when it is the provider in use, else hides it. */
    void refreshAI2Quota();

    /** The allowance is asked for again once its daily reset has passed (at most every 30 s). */
    void checkAI2QuotaRefetch();

    /** The same at the millisecond counter `counterMs` and the time `nowMs` (ms since the epoch). */
    void checkAI2QuotaRefetchAt (juce::uint32 counterMs, juce::int64 nowMs);

    /** The fixed inputs of one AI run. */
    struct AI2RunParams
    {
        juce::String userText;
        juce::String providerId;
        juce::String genre;
        float boldness = 50.0f;
        float temperature = 0.7f;
        juce::String systemPrompt;
        juce::String userPrompt;
        double loopSeconds = 0.0;
        double hostTempo = 120.0;
        double tempo = 120.0;
    };

    /** The Generate click of the AI tab. */
    void onAI2GenerateClicked();

    /** "Prompt": with Shift held, opens the prompt viewer (or brings the open one to the front). */
    void onAI2ShowPromptClicked (bool shiftHeld);

    /** "Bypass LLM": the loop region through the note list and the post-processing alone. */
    void onPassthroughClicked();

    /** A client for the provider entry `id` (the provider in use when empty); none when there is
        no such entry, it is switched off, or its type makes no client. */
    std::unique_ptr<LLMProvider> getDefaultProvider (const juce::String& id);

    /** The AI tab's alert box, in the panel's look, on top, closed by OK or Return. */
    void showAIMessage (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);

    /** Where the AI tab's alerts go (tests); without one they are the alert boxes. */
    using AlertPresenter = std::function<void (const juce::String& title, const juce::String& message, juce::MessageBoxIconType)>;
    void setAlertPresenter (AlertPresenter presenter) { alertPresenter = std::move (presenter); }

    bool isAI2Running() const noexcept { return ai2Running; }
    const AI2RunParams& getAI2RunParams() const noexcept { return ai2RunParams; }
    bool hasAI2Quota() const noexcept { return ai2HasQuota; }
    bool isAI2QuotaQueryRunning() const noexcept { return ai2QuotaFetchInProgress; }
    AIPromptTab& getAITab() const noexcept { return *generationTabs->getAITab(); }
    PromptViewerWindow* getPromptViewerWindow() const noexcept;

    /** Unusable answers in a row after which a run gives up. */
    static constexpr int maximumUnusableAnswers = 3;

    /** Between an answer and the next request. */
    static constexpr int ai2RequestSpacingMs = 500;

    /** The Generate button of the tab that the tabs show, or nullptr when that tab has none. */
    juce::Component* getShownGenerateButton();

    /** Installed by the editor: called whenever that button may have changed its place in the
        panel (another tab shown, its page scrolled or laid out at another size). */
    void setOnShownGenerateButtonMoved (std::function<void()> callback)
    {
        generationTabs->onShownGenerateButtonMoved = std::move (callback);
    }

    /** The allowance re-check's throttle on the wrapping 32-bit millisecond counter. */
    static bool quotaQueryIntervalPassed (juce::uint32 nowMs, juce::uint32 lastQueryMs) noexcept;

    /** The history entry the current input was written to (its timestamp), 0 for none. */
    juce::int64 getInputHistoryTimestamp() const noexcept { return input.getInputHistoryTimestamp(); }

    //==============================================================================
    // The panel's parts, for the editor and for tests.
    PianoRoll& getPianoRoll() noexcept { return pianoRoll; }
    AutoRecordToggle& getAutoRecordToggle() noexcept { return transport.getAutoRecordToggle(); }
    RecordButton& getRecordButton() noexcept { return transport.getRecordButton(); }
    PlayStopButton& getPlayStopButton() noexcept { return transport.getPlayStopButton(); }
    CreateButton& getCreateButton() noexcept { return transport.getCreateButton(); }
    RecordingInfoLabel& getRecordingInfoLabel() noexcept { return transport.getRecordingInfoLabel(); }
    juce::Label& getSourceLabel() noexcept { return transport.getSourceLabel(); }
    juce::Label& getEmptyHintLabel() noexcept { return transport.getEmptyHintLabel(); }
    juce::TextButton& getShowAlgorithmsButton() noexcept { return showAlgorithmsButton; }
    juce::TextButton& getHelpButton() noexcept { return headerButtons.getHelpButton(); }
    juce::DrawableButton& getSettingsButton() noexcept { return headerButtons.getSettingsButton(); }
    juce::TextButton& getTestMidiButton() noexcept { return headerButtons.getTestMidiButton(); }
    DraggableSeparator& getInputSeparator() noexcept { return inputSeparator; }
    ArrowIndicator& getArrowIndicator() noexcept { return arrowIndicator; }
    juce::TabbedComponent& getTabs() noexcept { return generationTabs->getTabs(); }
    QuickshotPanel* getQuickshotPanel() const noexcept { return generationTabs->getQuickshotPanel(); }
    AlgorithmPanel* getAlgorithmPanel() const noexcept { return generationTabs->getAlgorithmPanel(); }
    ChordFitTab* getChordFitTab() const noexcept { return generationTabs->getChordFitTab(); }
    ArrangerPanel* getArrangerPanel() const noexcept { return generationTabs->getArrangerPanel(); }
    CreateFromScratchOverlay* getCreateOverlay() const noexcept { return createOverlay.get(); }
    TestMidiMenu* getTestMidiMenu() const noexcept { return testMidiMenu.get(); }
    MidiHistoryOverlay* getHistoryOverlay() const noexcept { return windows.getHistoryOverlay(); }
    SettingsWindow* getSettingsWindow() const noexcept { return windows.getSettingsWindow(); }
    WorkflowHelpOverlay* getWorkflowHelpOverlay() const noexcept { return windows.getWorkflowHelpOverlay(); }

    /** The height the roll asks for; the next layout keeps it between its limits. */
    int getPianoRollHeight() const noexcept { return pianoRollHeight; }
    void setPianoRollHeight (int height) noexcept { pianoRollHeight = height; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    //==============================================================================
    void buildTransport();
    void buildHeaderButtons();
    void wirePianoRoll();
    void wireTranscription();
    void buildTabs();
    void restoreSavedTake();
    void replaceCollapseArrow (float direction);

    // The five sources and the transport.
    void recordToggled (bool on);
    void startRecordingFromButton();
    void stopRecordingFromButton();
    void showRecordingStarted();
    void showRecordingStopped();
    void midiFileLoaded (const juce::MidiBuffer& midi, const juce::String& name);
    void historyEntrySelected (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry);
    void loopRegionChanged();
    void playClicked();
    void transcriptionFinished (bool success);
    void transcriptionUpdated();

    // Steps shared by the sources.
    void leaveRunningRecording();
    void showRecordedLength (double lengthSeconds);
    double loopSeconds() const;
    void showSourceMidi();
    void updateLabelFromRoll (double tempo);
    void updateLabel (double tempo, double durationSeconds);
    void closeCreateOverlay();
    void buildCreateOverlay();
    void tellInputChanged();
    void createdFromScratch (const std::vector<CreateFromScratchOverlay::Result>& results);

    // The AI tab.
    void wireAITab (AIPromptTab& tab);
    void closeAIWindows();
    void warnAI (const juce::String& title, const juce::String& message);
    AI2RunParams makeAI2RunParams (const juce::String& request, const juce::String& providerId) const;
    void sendNextAI2Generation();
    void ai2AnswerArrived (const juce::String& answer);
    void ai2RequestFailed (const juce::String& error);
    void scheduleNextAI2Request();
    void finishAI2Generation (bool success, const juce::String& error, const juce::String& code);
    void addAI2Generation (const juce::MidiBuffer& midi);
    void ai2QuotaArrived (const OrvantisAI::Quota& quota);
    void showAI2Quota (bool shown);

    std::unique_ptr<juce::ArrowButton> collapseArrow;
    std::unique_ptr<juce::ArrowButton> retiredCollapseArrow; // the arrow whose click replaced it
    bool collapsed = false;
    OrvantisAudioProcessor& processor;
    OrvantisLookAndFeel panelLookAndFeel;

    MasterTransportStrip transport;
    std::unique_ptr<CreateFromScratchOverlay> createOverlay;
    juce::TextButton showAlgorithmsButton;
    MasterHeaderButtons headerButtons;
    SliderTextLookAndFeel sliderLookAndFeel;
    std::unique_ptr<TranscriptionControls> transcriptionControls;
    PianoRoll pianoRoll;
    DraggableSeparator inputSeparator { DraggableSeparator::Orientation::horizontal };
    ArrowIndicator arrowIndicator;
    int pianoRollHeight = 200;
    std::unique_ptr<GenerationTabs> generationTabs;
    std::unique_ptr<MasterPanelLayout> layout;
    std::unique_ptr<TestMidiMenu> testMidiMenu;
    MasterPanelWindows windows;
    MasterInputController input;

    std::function<void (bool)> onCollapsedChanged;
    std::function<void()> onMasterPlayStopped;
    std::function<void()> onInputChanged;

    // The AI tab's run and allowance.
    int ai2RequestedCount = 0;
    int ai2CompletedCount = 0;
    int ai2UnusableInARow = 0;
    bool ai2Running = false;
    AI2RunParams ai2RunParams;
    OrvantisAI::Quota ai2Quota;
    bool ai2HasQuota = false;
    bool ai2QuotaFetchInProgress = false;
    bool ai2QuotaRefreshPending = false;
    juce::uint32 ai2LastQuotaFetchMs = 0; ///< the wrapping millisecond counter; see quotaQueryIntervalPassed
    juce::Component::SafePointer<PromptViewerWindow> promptViewerWindow;
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> openAIMessages;
    AlertPresenter alertPresenter;
    BackgroundJobs::Owner aiJobs; ///< the AI tab's requests and queries: cancelled when the panel goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanel)
};

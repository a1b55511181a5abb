#pragma once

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

class MidiHistoryOverlay;
class OrvantisAudioProcessor;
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

    /** The AI tab's input line and allowance; the AI tab's content is not built in this version. */
    void updateAI2InputInfo();
    void refreshAI2Quota();

    /** The Generate button of the tab that the tabs show, or nullptr when that tab has none. */
    juce::Component* getShownGenerateButton();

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
    void createdFromScratch (const std::vector<CreateFromScratchOverlay::Result>& results);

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanel)
};

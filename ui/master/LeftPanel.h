#pragma once

#include "core/RecordState.h"
#include "settings/MidiHistoryEntry.h"
#include "ui/AutoRecordToggle.h"
#include "ui/CreateButton.h"
#include "ui/DraggableSeparator.h"
#include "ui/GenerateTabPlaceholder.h"
#include "ui/HomeBadge.h"
#include "ui/OrvantisLookAndFeel.h"
#include "ui/PlayStopButton.h"
#include "ui/RecordButton.h"
#include "ui/RecordingInfoLabel.h"
#include "ui/WorkflowHelpOverlay.h"
#include "ui/master/ArrowIndicator.h"
#include "ui/master/CreateOverlayPlaceholder.h"
#include "ui/master/SettingsWindowPlaceholder.h"
#include "ui/master/SliderTextLookAndFeel.h"
#include "ui/views/PianoRoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AlgorithmPanel;
class ArrangerPanel;
class ChordFitTab;
class MidiHistoryOverlay;
class OrvantisAudioProcessor;
class QuickshotPanel;
class TestMidiMenu;
class TranscriptionControls;

/** The master panel, the left half of the editor: the master input (auto-record switch, record,
    play/stop and create buttons, the recording line, the piano roll with the master phrase) over
    the five generation tabs, with a separator between them and a collapse arrow on its right edge.

    The master input has five sources: a recording (by the record button or the host transport),
    a MIDI file dropped on or loaded into the roll, a generation sent to the input, an entry of
    the MIDI history, and a test phrase. Each one replaces the processor's take through the
    processor's guarded operation, shows it in the roll, writes its length and loop for the saved
    state, adds it to the MIDI history (a generation is there already) and recomputes the chord
    lane. The master phrase plays through the processor's bar-aligned start.

    Message thread only; the processor outlives the panel. */
class LeftPanel : public juce::Component,
                  public juce::Timer,
                  public juce::ChangeListener
{
public:
    enum TabIndex { easyTabIndex = 0, proTabIndex, aiTabIndex, chordFitTabIndex, bandTabIndex, numTabs };

    explicit LeftPanel (OrvantisAudioProcessor&);
    ~LeftPanel() override;

    /** Folds the panel into the editor's narrow strip or opens it again; tells onCollapsedChanged. */
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept { return collapsed; }

    /** The arrow on the right edge that folds and opens the panel. */
    juce::ArrowButton* getCollapseArrow() const noexcept { return collapseArrow.get(); }

    /** Makes a generation the master input (its MIDI in samples at `sampleRate`). */
    void loadMidiFromGeneration (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds);

    /** Fills the roll's chord lane from its loop region and lets the tabs re-detect their input. */
    void runChordSegmentation();

    /** Opens (creating it once) the MIDI history overlay over the editor. */
    void showMidiHistoryOverlay();

    /** Opens the settings window, or brings the open one to the front. */
    void showSettingsWindow();

    /** Opens or closes the create-from-scratch overlay in place of the tabs. */
    void setCreateOverlayOpen (bool open);

    /** One clip made from scratch: MIDI in samples at `sampleRate`, `lengthSeconds` long. */
    struct CreatedClip
    {
        juce::MidiBuffer midi;
        double tempo = 120.0;
        double sampleRate = 44100.0;
        double lengthSeconds = 0.0;
        juce::String name;        ///< the file name without ".mid"
        juce::String algorithmId; ///< "chord-markov" or "melody-pattern"
        juce::var params;         ///< kept for regenerating
    };

    /** What the create overlay's results do: the first becomes the master input (started again on
        the next bar when the master was playing) and every one becomes a generation. */
    void addCreatedClips (const std::vector<CreatedClip>& clips);

    /** Shows the workflow map over the editor. */
    void showWorkflowHelp();

    /** The AI tab's input line and allowance; the AI tab's content is not built in this version. */
    void updateAI2InputInfo();
    void refreshAI2Quota();

    /** The Generate button of the tab that `tabs` shows, or nullptr when that tab has none. */
    juce::Component* getShownGenerateButton();

    /** The remembered tab of the settings: a stored index outside 0..4 reads as 0. */
    static int readRememberedTab();

    /** The length of a finished recording of `recordedSeconds` at `tempo`: whole units of two
        beats plus one unit (a tempo of 0 or less reads as 120). */
    static double paddedRecordingLength (double recordedSeconds, double tempo);

    /** Moves every event time of `midi` from `fromRate` to `toRate` (unusable rates: unchanged). */
    static juce::MidiBuffer convertSampleRate (const juce::MidiBuffer& midi, double fromRate, double toRate);

    /** The allowance re-check's throttle on the wrapping 32-bit millisecond counter. */
    static bool quotaQueryIntervalPassed (juce::uint32 nowMs, juce::uint32 lastQueryMs) noexcept;

    /** The history entry the current input was written to (its timestamp), 0 for none. */
    juce::int64 getInputHistoryTimestamp() const noexcept { return inputHistoryTimestamp; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    std::function<void (bool)> onCollapsedChanged;
    std::function<void()> onMasterPlayStopped;

private:
    std::unique_ptr<juce::ArrowButton> collapseArrow;
    std::unique_ptr<juce::ArrowButton> retiredCollapseArrow; // the arrow whose click replaced it
    bool collapsed = false;
    OrvantisAudioProcessor& processor;
    OrvantisLookAndFeel panelLookAndFeel;

public:
    AutoRecordToggle autoRecordToggle;
    juce::Label autoRecordLabel;
    RecordButton recordButton;
    PlayStopButton playStopButton;
    CreateButton createButton;
    std::unique_ptr<CreateOverlayPlaceholder> createOverlay;
    juce::TextButton showAlgorithmsButton;
    RecordingInfoLabel recordingInfoLabel;
    juce::Label sourceLabel;
    juce::Label emptyHintLabel;
    HomeBadge homeBadge;
    juce::TextButton helpButton { "?" };
    std::unique_ptr<WorkflowHelpOverlay> workflowHelpOverlay;
    juce::DrawableButton settingsButton { "Settings", juce::DrawableButton::ImageOnButtonBackground };
    juce::Component::SafePointer<SettingsWindowPlaceholder> settingsWindow;
    juce::TextButton testMidiButton { "Test" };
    SliderTextLookAndFeel sliderLookAndFeel;
    std::unique_ptr<TranscriptionControls> transcriptionControls;
    PianoRoll pianoRoll;
    DraggableSeparator inputSeparator { DraggableSeparator::Orientation::horizontal };
    ArrowIndicator arrowIndicator;
    int pianoRollHeight = 200;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };

    std::unique_ptr<QuickshotPanel> quickshotPanel;
    std::unique_ptr<AlgorithmPanel> algorithmPanel;
    std::unique_ptr<ChordFitTab> chordFitTab;
    std::unique_ptr<ArrangerPanel> arrangerPanel;
    GenerateTabPlaceholder* aiTabContent = nullptr; ///< owned by aiViewport

    juce::Viewport easyViewport, proViewport, aiViewport, chordFitViewport, bandViewport;

    std::unique_ptr<MidiHistoryOverlay> historyOverlay;
    std::unique_ptr<TestMidiMenu> testMidiMenu;

private:
    //==============================================================================
    void buildTransport();
    void buildHeaderButtons();
    void wirePianoRoll();
    void buildTabs();
    void restoreSavedTake();
    void replaceCollapseArrow (float direction);

    // The five sources and the transport.
    void recordToggled (bool on);
    void startRecordingFromButton();
    void stopRecordingFromButton();
    void recordStateChanged (RecordState state);
    void showRecordingStarted();
    void showRecordingStopped();
    void midiFileLoaded (const juce::MidiBuffer& midi, const juce::String& name);
    void historyEntrySelected (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry);
    void loopRegionChanged();
    void playClicked();
    void autoRecordToggled (bool on);
    void transcriptionFinished (bool success);
    void transcriptionUpdated();

    // Steps shared by the sources.
    void leaveRunningRecording();
    void installTake (const juce::MidiBuffer& midi, double tempo);
    void makePlayButtonUsable();
    void setPlayButtonUsable (bool usable);
    void showSource (const juce::String& text, bool coloured);
    void writeInputTiming();
    void updateLabelFromRoll (double tempo);
    void addHistoryEntry (const juce::MidiBuffer& midi, double tempo, const juce::String& source,
                          const juce::String& name, double loopStart, double loopEnd);
    void closeCreateOverlay();

    // Layout.
    void layOutExpanded();
    void layOutTopRight (int Wc, int columnX, int column, int rightWidth, int rowHeight);
    void layOutMainArea (int top, int height, int contentWidth);
    void sizeTabContents();

    bool awaitingRecordingStop = false;      // a recording ran and its stopped state has not come yet
    bool takeReplacedDuringRecording = false; // ... and another input replaced its take meanwhile
    juce::int64 inputHistoryTimestamp = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LeftPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanel)
};

#pragma once

#include "ui/algorithms/GenerateRequestDispatcher.h"
#include "ui/quick/ChordFitIconButton.h"
#include "ui/quick/ChordFitInputs.h"
#include "ui/quick/ChordFitMapping.h"
#include "ui/views/Thumbnail.h"
#include "ui/widgets/AlgorithmButton.h"
#include "ui/widgets/OrvantisHelpOverlay.h"
#include "ui/widgets/PrimaryButton.h"
#include "ui/widgets/ToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrvantisAudioProcessor;
class PianoRoll;

/** The ChordFit tab: a chord reference and a melody (each from a MIDI file, dropped or chosen,
    or from the recording), a mapping mode, optional post-processing cards and a count. Generate
    moves every melody note onto the chord sounding under it and adds the result as generations,
    directly or through the chosen algorithms, and arms the click's first result.

    Message thread only; the processor and the piano roll outlive it. */
class ChordFitTab : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    /** Shows the name of what an input holds, or "Drop MIDI file"; the "x" at its right end clears
        a filled zone. Loading goes through the load buttons and drops on the tab. */
    class ClickableDropZone : public juce::Component
    {
    public:
        ClickableDropZone();
        ~ClickableDropZone() override;

        std::function<void()> onClear;
        juce::String fileName; ///< empty: nothing loaded
        bool hovered = false;
        bool dragOver = false;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableDropZone)
    };

    /** One numbered chip of the count row. */
    class CountChipButton : public juce::Component
    {
    public:
        CountChipButton();
        ~CountChipButton() override;

        std::function<void()> onClick;
        int value = 1;
        bool selected = false;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CountChipButton)
    };

    /** "Variations" over four chips 1 to 4; one is selected. Nothing is stored. */
    class GenerationCountSelector : public juce::Component
    {
    public:
        GenerationCountSelector();
        ~GenerationCountSelector() override;

        /** Selects `count` limited to 1..4, as a click on its chip does. */
        void select (int count);

        void resized() override;

        juce::Label label;
        juce::OwnedArray<CountChipButton> chips;
        int selectedCount = 1;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationCountSelector)
    };

    using AlertPresenter = std::function<void (const juce::String& title, const juce::String& message)>;
    using FileChooserLauncher =
        std::function<void (const juce::String& title, const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)>;

    /** Which input a drop goes to. */
    enum DragTarget
    {
        noTarget = 0,
        chordTarget = 1,
        melodyTarget = 2
    };

    explicit ChordFitTab (OrvantisAudioProcessor&);
    ~ChordFitTab() override;

    PianoRoll* pianoRoll = nullptr;

    /** Replaces the alert windows (tests). Default: an asynchronous warning box with "OK". */
    void setAlertPresenter (AlertPresenter presenter);

    /** Replaces the file chooser (tests). Default: the framework's asynchronous chooser. */
    void setFileChooserLauncher (FileChooserLauncher launcher);

    /** Replaces the way post-processing requests leave (tests). Default: the processor's runner. */
    void setRequestSender (GenerateRequestDispatcher::RequestSender sender);

    // Inputs.
    void loadChordFile (const juce::File&);
    void loadMelodyFile (const juce::File&);
    void browseForChordFile();
    void browseForMelodyFile();
    void useRecordingAsChords();
    void useRecordingAsMelody();
    void clearChords();
    void clearMelody();

    /** The Generate button's click. */
    void onGenerateClicked();

    /** The input a drop at (x, y) of the tab goes to. */
    DragTarget targetFor (int x, int y) const;

    // What the tab holds, for its owner and tests.
    const ChordFit::ChordData& getChordData() const noexcept { return chordData; }
    const juce::MidiMessageSequence& getMelodySequence() const noexcept { return melodySequence; }
    int getMelodyTicksPerQuarter() const noexcept { return melodyTicksPerQuarter; }
    int getChordTicksPerQuarter() const noexcept { return chordTicksPerQuarter; }
    double getMelodyLengthTicks() const noexcept { return melodyLengthTicks; }
    double getChordLengthTicks() const noexcept { return chordLengthTicks; }
    bool isBusy() const noexcept { return busy; }
    int getDragTarget() const noexcept { return dragTarget; }

    juce::Component* getGenerateButton() noexcept { return &generateButton; }
    PrimaryButton& getPrimaryGenerateButton() noexcept { return generateButton; }
    juce::TextButton& getHelpButton() noexcept { return helpButton; }
    OrvantisHelpOverlay& getHelpOverlay() noexcept { return helpOverlay; }
    juce::Label& getChordSectionLabel() noexcept { return chordSectionLabel; }
    juce::Label& getMelodySectionLabel() noexcept { return melodySectionLabel; }
    juce::Label& getAlgoSectionLabel() noexcept { return algoSectionLabel; }
    ChordFitIconButton& getChordLoadButton() noexcept { return chordLoadButton; }
    ChordFitIconButton& getMelodyLoadButton() noexcept { return melodyLoadButton; }
    juce::TextButton& getChordRecordButton() noexcept { return chordRecordButton; }
    juce::TextButton& getMelodyRecordButton() noexcept { return melodyRecordButton; }
    ClickableDropZone& getChordDropZone() noexcept { return chordDropZone; }
    ClickableDropZone& getMelodyDropZone() noexcept { return melodyDropZone; }
    Thumbnail& getChordThumbnail() noexcept { return chordThumbnail; }
    Thumbnail& getMelodyThumbnail() noexcept { return melodyThumbnail; }
    ToggleSwitch& getAlgoToggle() noexcept { return algoToggle; }
    juce::DrawableButton& getClearSelectionsButton() noexcept { return *clearSelectionsButton; }
    AlgorithmButton& getAlgorithmCard (int index) noexcept { return *algorithmCards[index]; }
    int getNumAlgorithmCards() const noexcept { return algorithmCards.size(); }
    juce::ComboBox& getMappingModeCombo() noexcept { return mappingModeCombo; }
    GenerationCountSelector& getCountSelector() noexcept { return countSelector; }
    bool isAlgoSectionExpanded() const noexcept { return algoSectionExpanded; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

private:
    void setupInputSections();
    void setupAlgorithmSection();
    void updateAlgoSectionLabel();
    void updateChordThumbnail();
    void updateMelodyThumbnail();
    void updateChordSectionLabel();
    void updateMelodySectionLabel();
    void updateGenerateButtonState();
    bool takeChordReference (const ChordFitInputs::ChordReference& reference, const juce::String& sourceName);
    void refreshChordInput();
    void refreshMelodyInput();
    void showHelp();
    void clearCardSelections();
    void setDragTarget (DragTarget target);
    void resetDrag();
    void browseFor (const juce::String& title, std::function<void (const juce::File&)> load);
    void alert (const juce::String& title, const juce::String& message);
    void finishClick();
    void addRunResults (juce::Array<Generation> results, double hostSeconds);
    bool armsNext();
    juce::StringArray selectedAlgorithmIds() const;
    juce::MidiBuffer recordingSource() const;
    double chordLabelLength() const;

    OrvantisAudioProcessor& processor;

    juce::TextButton helpButton { "?" };
    OrvantisHelpOverlay helpOverlay;

    juce::Label chordSectionLabel;
    ChordFitIconButton chordLoadButton;
    juce::TextButton chordRecordButton { "Use Recording" };
    ClickableDropZone chordDropZone;
    Thumbnail chordThumbnail;

    ChordFit::ChordData chordData;
    juce::MidiMessageSequence chordSequence;
    int chordTicksPerQuarter = 480;
    double chordLengthTicks = -1.0;

    juce::Label melodySectionLabel;
    ChordFitIconButton melodyLoadButton;
    juce::TextButton melodyRecordButton { "Use Recording" };
    ClickableDropZone melodyDropZone;
    Thumbnail melodyThumbnail;

    juce::MidiMessageSequence melodySequence;
    int melodyTicksPerQuarter = 480;
    double melodyLengthTicks = -1.0;
    double melodyLengthSeconds = -1.0;

    juce::Label algoSectionLabel;
    ToggleSwitch algoToggle;

    std::unique_ptr<juce::DrawableButton> clearSelectionsButton;
    juce::OwnedArray<AlgorithmButton> algorithmCards;
    bool algoSectionExpanded = false;

    juce::Label mappingLabel;
    juce::ComboBox mappingModeCombo;

    GenerationCountSelector countSelector;
    PrimaryButton generateButton { "GENERATE" };

    bool dragActive = false;
    int dragTarget = noTarget;

    AlertPresenter alertPresenter;
    FileChooserLauncher fileChooserLauncher;
    std::unique_ptr<GenerateRequestDispatcher> dispatcher;
    bool busy = false;
    bool clickArmed = false; ///< the click's first result has been armed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordFitTab)
};

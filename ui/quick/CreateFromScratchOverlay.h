#pragma once

#include "ui/quick/ScratchChoices.h"
#include "ui/quick/ScratchResult.h"
#include "ui/widgets/ChipSelector.h"
#include "ui/widgets/OrvantisLookAndFeel.h"
#include "ui/widgets/PrimaryButton.h"
#include "ui/widgets/ToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The panel that slides open over the master panel's tabs from its create button: two tabs,
    Chords and Melody, each a small form of chip rows, and a Generate button that makes chord
    progressions or melodies from nothing (ScratchGenerator) and hands them to the owner.

    Every choice is saved the moment it changes and restored when the overlay is built. The
    owner builds it once, opens it by making it visible with a target height and starting the
    16 ms timer, gives it its full width and a height of 500 and then `currentHeight` whenever
    it lays itself out, and closes it through onClose. The timer slides `currentHeight` towards
    `targetHeight`, asking the parent to lay out after every step, and hides the overlay at 0.

    Message thread only. */
class CreateFromScratchOverlay : public juce::Component, public juce::Timer
{
public:
    using Result = ScratchResult;

    /** The rhythm box's look: the theme with an 11 pt font. */
    class SmallComboLookAndFeel : public OrvantisLookAndFeel
    {
    public:
        SmallComboLookAndFeel() { setupColors(); }
        juce::Font getComboBoxFont (juce::ComboBox&) override { return juce::Font (11.0f); }
    };

    enum Tab
    {
        melodyTab = 0,
        chordsTab = 1
    };

    CreateFromScratchOverlay();
    ~CreateFromScratchOverlay() override;

    /** Installed by the owner: receives the results of one Generate click (never an empty list). */
    std::function<void (const std::vector<Result>&)> onResults;

    /** Installed by the owner: asked to close the overlay (close button, Escape). */
    std::function<void()> onClose;

    /** The master input's tempo and the processor's rate, set by the owner on each opening. */
    double bpm = 120.0;
    double sampleRate = 44100.0;

    /** The animated height the owner gives the overlay, the one it moves towards (0 closes) and
        the full open height of the active tab at the last layout's width. */
    int currentHeight = 0;
    int targetHeight = 0;
    int preferredHeight = 270;

    /** Reads the active tab's controls, makes the clips and hands them to onResults; nothing
        without onResults, and no hand-over when no clip was made. */
    void doGenerate();

    /** Shows the active tab's controls, hides the other's and lays out again. */
    void updateVisibleMode();

    /** The active tab's choices as the controls hold them. */
    ScratchChoices::Chords getChordChoices() const;
    ScratchChoices::Melody getMelodyChoices() const;

    int getActiveTab() const noexcept { return activeTab; }
    int getHoveredTab() const noexcept { return hoveredTab; }
    int getContentHeight() const noexcept { return contentHeight; }

    /** Whether the slide has stopped (a tab change on the open overlay moves the target but
        starts no slide; the next opening does). */
    bool isSettled() const noexcept { return ! isTimerRunning(); }

    //==============================================================================
    // The controls, for the owner's tests.
    struct ChordControls
    {
        ChipSelector& key;
        ChipSelector& mode;
        ChipSelector& genre;
        ChipSelector& mood;
        ChipSelector& bars;
        ChipSelector& count;
        juce::ComboBox& rhythm;
        ToggleSwitch& vary;
    };
    struct MelodyControls
    {
        ChipSelector& key;
        ChipSelector& mode;
        ChipSelector& length;
        ChipSelector& phrase;
        ChipSelector& bars;
        ChipSelector& count;
    };
    ChordControls getChordControls() noexcept;
    MelodyControls getMelodyControls() noexcept;
    PrimaryButton& getGenerateButton() noexcept { return *generateButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Rectangle<int> getMelodyTabBounds() const noexcept { return melodyTabBounds; }
    juce::Rectangle<int> getChordsTabBounds() const noexcept { return chordsTabBounds; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

private:
    void buildChordUI();
    void buildMelodyUI();
    void buildFrame();
    void restoreChoices();
    void installChangeHandlers();
    void selectTab (int tab);
    void close();
    void paintTab (juce::Graphics&, juce::Rectangle<int> bounds, const juce::String& text, int tab) const;
    int tabAt (juce::Point<int> position) const noexcept;

    /** Lays the active tab's rows out `width` wide from y 0 (when `apply`), returns their height. */
    int layOutRows (int width, bool apply);
    int layOutChipRow (juce::Label& label, ChipSelector& chips, int y, int width, int wrapBelow, int perRow, int wrappedHeight, bool apply);
    int layOutBarsRhythmRow (int y, int width, bool apply);
    void layOutBottomRow (juce::Rectangle<int> row);

    std::unique_ptr<ChipSelector> makeChips (const juce::StringArray& options, int initialIndex, int chipWidth);
    juce::Label& makeRowLabel (juce::OwnedArray<juce::Label>& labels, const juce::String& text);

    int activeTab = chordsTab;
    int hoveredTab = -1;

    std::unique_ptr<ChipSelector> chordKey, chordMode, chordGenre, chordMood, chordBars, chordCount;
    SmallComboLookAndFeel comboLookAndFeel; // outlives the rhythm box
    juce::ComboBox rhythmBox;
    ToggleSwitch varySwitch;
    juce::Label varyLabel;
    juce::OwnedArray<juce::Label> chordLabels; // Key, Mode, Genre, Mood, Bars, Rhythm

    std::unique_ptr<ChipSelector> melodyKey, melodyMode, melodyLength, melodyPhrase, melodyBars, melodyCount;
    juce::OwnedArray<juce::Label> melodyLabels; // Key, Mode, Length, Phrase, Bars

    std::unique_ptr<PrimaryButton> generateButton;
    juce::Label title;
    juce::TextButton closeButton;
    juce::Random random;
    juce::Component content;
    juce::Viewport viewport;

    int contentHeight = 0;
    juce::Rectangle<int> melodyTabBounds, chordsTabBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateFromScratchOverlay)
};

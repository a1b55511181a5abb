#pragma once

#include "ui/algorithms/AlgorithmPanelTables.h"
#include "ui/widgets/ChipSelector.h"
#include "ui/widgets/ToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

/** What the Pro tab keeps per parameter besides its editor: whether the parameter is varied
    across the results of one Generate (always the shown state of its Vary switch), and, for the
    shuffle card's Keep End switch only, its value as "true" or "false". */
struct AlgorithmParameterState
{
    juce::var value;
    bool vary = false;
};

/** The parameter states of one card, by state key. */
using AlgorithmParameterStates = std::map<juce::String, AlgorithmParameterState>;

/** One parameter row of a card's section: a label, one editor and, for most parameters, a Vary
    switch, all children of the section's container. The row keeps its editor's value in the
    settings group "algorithms" (under the card id and the row's settings key) and its Vary switch
    under the settings key followed by "Vary", and brings both back at construction.

    A slider being dragged writes every new value into the settings but saves the file only when
    the drag ends; every other change saves at once. */
class AlgorithmParameterRow
{
public:
    using Spec = AlgorithmPanelTables::ParameterSpec;
    using Kind = AlgorithmPanelTables::EditorKind;

    /** Builds the row's components at their defaults and adds them to `container`. The Vary
        switch's start state is written into `cardStates` at once. */
    AlgorithmParameterRow (const Spec& spec, AlgorithmParameterStates& cardStates, juce::Component& container);
    ~AlgorithmParameterRow();

    const Spec& spec;

    juce::Label label;
    std::unique_ptr<juce::ComboBox> list;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<ChipSelector> chips;
    std::unique_ptr<ToggleSwitch> onOffSwitch;
    std::unique_ptr<juce::TextButton> rangeButton;
    std::unique_ptr<ToggleSwitch> varySwitch;

    /** Called by the range button (the owner opens the note range picker). */
    std::function<void()> onRangeButtonClicked;
    /** Called after a change of an editor whose row asks the panel to lay itself out again. */
    std::function<void()> onLayoutNeeded;

    /** Reads the stored value and Vary state back (see the class comment for what is kept). The
        editors' handlers store what they are set to but leave the saving to the caller, which saves
        once for all rows: true when this row asked for it. */
    bool restore();

    /** Until releaseNoticeSaves(), what the list's or slider's change notices store is saved by
        the caller, once for all rows, as in restore(). */
    void holdNoticeSaves() noexcept { holdingNoticeSaves = true; }
    /** Ends holdNoticeSaves(): true when this row asked for a save meanwhile. */
    bool releaseNoticeSaves() noexcept;

    /** The row's editor (the list, slider, chips, switch or range button). */
    juce::Component* getEditor() const noexcept;

    void setVisible (bool shouldBeVisible);
    /** Places the row at `top`, `height` high, in a container whose usable width is `width`. */
    void place (int top, int height, int width);

    /** The editor's value in the form the algorithm reads: the item or chip text, the slider's
        value as a whole number or with its decimals, or "true" / "false". Void for the note range. */
    juce::var getHandedOnValue() const;
    /** The slider's value, or the list's selected id, or the chip index; 0 for the others. */
    double getNumericValue() const;
    bool isVaried() const noexcept;

    // The note range (chord-to-melody only)
    int getLowNote() const noexcept { return lowNote; }
    int getHighNote() const noexcept { return highNote; }
    int getRangePreset() const noexcept { return rangePreset; }
    /** Takes a range the picker confirmed, shows it and stores it. */
    void applyNoteRange (int low, int high, int presetIndex);
    /** The range button's text, for example "C2 - C4". */
    juce::String getRangeText() const;

    /** A range brought into what the picker can show: both notes inside 0..127, at least an
        octave apart, a preset index outside 0..4 taken as a custom range. */
    static void sanitiseNoteRange (int& low, int& high, int& presetIndex);

    /** The slider's value as the algorithms read it: truncated toward zero, or with `decimals`
        decimals rounded half up on the magnitude. */
    static juce::String formatSliderValue (double value, int decimals);

private:
    void buildList();
    void buildSlider();
    void buildChips();
    void buildOnOffSwitch();
    void buildRangeButton();
    void buildVarySwitch();

    void restoreEditors();
    void storeSliderValue();
    void saveSettings();
    void saveAfterNotice();
    void setRangeButtonText();

    AlgorithmParameterStates& cardStates;
    int lowNote = AlgorithmPanelTables::defaultLowNote;
    int highNote = AlgorithmPanelTables::defaultHighNote;
    int rangePreset = AlgorithmPanelTables::defaultRangePreset;
    bool holdingSaves = false;
    bool saveHeld = false;
    bool holdingNoticeSaves = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgorithmParameterRow)
};

// The Quickshot panel's rows, its actions and its input type: which rows each input type and action
// shows, the action buttons' texts, the detected input type and the choices a request reads.

#include "ui/quick/QuickshotPanel.h"

#include "ui/views/PianoRoll.h"

namespace
{
// The texts of one action button. Both pointers refer to string literals, so nothing here owns
// memory.
struct ActionLabel
{
    const char* text;
    const char* tooltip;
};

// The order follows the Action enum, as the button's index picks the entry: 0 change, 1 generate,
// 2 bassline. The melody table below has to keep the same order and length.
const ActionLabel chordsActions[] {
    { "Change\nChords", "Create variations of your chord progression" },
    { "Generate\nMelody", "Generate a melody line that fits your chords" },
    { "Generate\nBassline", "Generate a bassline from your chord progression" },
};

const ActionLabel melodyActions[] {
    { "Change\nMelody", "Change your melody using different algorithms" },
    { "Generate\nChords", "Generate chord progressions that harmonize with your melody" },
    { "Generate\nBassline", "Generate a bassline derived from your melody" },
};

/** The rows each input type and action shows (the bass sliders follow the bass style). */
juce::StringArray visibleRowsFor (int inputType, int action)
{
    // Tested first because the bassline shows the same rows for both input types. No slider is
    // listed, so updateBassSliderVisibility() has to add those afterwards.
    if (action == QuickshotRequest::bassAction)
        return { "bassType", "bassSubStyle" };
    if (inputType == QuickshotRequest::chordsInput)
        return action == QuickshotRequest::changeAction ? juce::StringArray { "variationType", "amount" }
                                                        : juce::StringArray { "melodySource", "phrasing", "melodyDensity", "noteLength" };
    return action == QuickshotRequest::changeAction ? juce::StringArray { "melodyAlgorithm", "variationAmount", "tonality" }
                                                    : juce::StringArray { "complexity", "rhythm" };
}
} // namespace

//==============================================================================
// Rows, actions and the input type.

QuickshotPanel::ChipRow* QuickshotPanel::findChipRow (const juce::String& key) const
{
    // A linear search by key. The cast lets const getters hand out a row whose controls can still
    // be changed; the row belongs to the panel, so callers must not keep the pointer past a change
    // to the list.
    for (auto& row : chipRows)
        if (row.key == key)
            return const_cast<ChipRow*> (&row);
    return nullptr;
}

QuickshotPanel::SliderRow* QuickshotPanel::findSliderRow (const juce::String& key) const
{
    for (auto& row : sliderRows)
        if (row.key == key)
            return const_cast<SliderRow*> (&row);
    return nullptr;
}

ChipSelector* QuickshotPanel::getChipRow (const juce::String& key) const
{
    auto* row = findChipRow (key);
    return row != nullptr ? row->chips.get() : nullptr;
}

juce::Slider* QuickshotPanel::getSlider (const juce::String& key) const
{
    auto* row = findSliderRow (key);
    return row != nullptr ? row->slider.get() : nullptr;
}

// Looks among the chip rows first and then the sliders, so a key should be used by one kind of row
// only. An unknown key gives null.
juce::Label* QuickshotPanel::getRowLabel (const juce::String& key) const
{
    if (auto* row = findChipRow (key))
        return row->label.get();
    if (auto* row = findSliderRow (key))
        return row->label.get();
    return nullptr;
}

// Label and control are switched together so that neither is left alone on screen. A key that
// matches no row does nothing.
void QuickshotPanel::setRowVisible (const juce::String& key, bool visible)
{
    if (auto* row = findChipRow (key))
    {
        row->label->setVisible (visible);
        row->chips->setVisible (visible);
    }
    else if (auto* slider = findSliderRow (key))
    {
        slider->label->setVisible (visible);
        slider->slider->setVisible (visible);
    }
}

// Reads the control's own visible flag, not whether it is showing on screen, so the layout can
// rely on it before the panel itself is displayed.
bool QuickshotPanel::isRowVisible (const juce::String& key) const
{
    if (auto* row = findChipRow (key))
        return row->chips->isVisible();
    if (auto* row = findSliderRow (key))
        return row->slider->isVisible();
    return false;
}

// The fallback covers both a missing row and an empty selected text, so callers get usable text as
// long as their fallback is not empty.
juce::String QuickshotPanel::chipText (const juce::String& key, const juce::String& fallback) const
{
    auto* chips = getChipRow (key);
    const auto text = chips != nullptr ? chips->getSelectedText() : juce::String();
    return text.isNotEmpty() ? text : fallback;
}

int QuickshotPanel::sliderValue (const juce::String& key, int fallback) const
{
    auto* slider = getSlider (key);
    // The cast drops any fraction: 49.9 would be read as 49.
    return slider != nullptr ? (int) slider->getValue() : fallback;
}

// Clamps the index, so a stored value out of range still selects a button: 7 becomes 2. The action
// is set before the rows are updated, because they are chosen from it, and the clamped value is
// what gets stored.
void QuickshotPanel::selectAction (int index)
{
    action = juce::jlimit (0, 2, index);
    // The toggles change silently, so the buttons do not report this as another click.
    for (size_t i = 0; i < actionButtons.size(); ++i)
        actionButtons[i]->setToggleState ((int) i == action, juce::dontSendNotification);

    updateParamsForAction();
    choiceStore.store ("lastAction", action);
}

void QuickshotPanel::updateActionLabels()
{
    // The chords texts serve as the default: only the melody input switches to the other table.
    const auto* labels = inputType == QuickshotRequest::melodyInput ? melodyActions : chordsActions;
    for (size_t i = 0; i < actionButtons.size(); ++i)
    {
        actionButtons[i]->setButtonText (juce::String::fromUTF8 (labels[i].text));
        actionButtons[i]->setTooltip (labels[i].tooltip);
    }
}

// Shows the rows that the current input type and action need and hides the rest. Call it after
// either of the two changes.
void QuickshotPanel::updateParamsForAction()
{
    const auto visible = visibleRowsFor (inputType, action);
    for (auto& row : chipRows)
        setRowVisible (row.key, visible.contains (row.key));
    for (auto& row : sliderRows)
        setRowVisible (row.key, visible.contains (row.key));

    // Has to follow the loops above, which have just hidden every slider for the bassline. Run
    // earlier, its result would be overwritten.
    if (action == QuickshotRequest::bassAction)
        updateBassSliderVisibility();

    // The layout reads the visible flags, so it is redone once they are final.
    resized();
}

// Sets the two sliders that depend on the bass style. "Patterns" shows density and note length,
// "Acid" and "Tamrix" show density alone, and other styles such as "Root" show neither.
void QuickshotPanel::updateBassSliderVisibility()
{
    const auto style = chipText ("bassSubStyle", "Root");
    const bool bass = action == QuickshotRequest::bassAction;
    const bool melodic = style == "Patterns" || style == "Acid" || style == "Tamrix";
    setRowVisible ("bassDensity", bass && melodic);

    // Outside the bassline the note length belongs to the melody the chords input generates.
    const bool melodyNoteLength = inputType == QuickshotRequest::chordsInput && action == QuickshotRequest::generateAction;
    setRowVisible ("noteLength", bass ? style == "Patterns" : melodyNoteLength);
}

int QuickshotPanel::detectedInputType() const
{
    // Any chord segment makes this the chords input. Without a roll, or with no segments, the
    // answer is the melody input.
    const bool hasChords = pianoRoll != nullptr && ! pianoRoll->getModel().getChordSegments().empty();
    return hasChords ? QuickshotRequest::chordsInput : QuickshotRequest::melodyInput;
}

void QuickshotPanel::showInputType (int type)
{
    // Set here directly, since the chip's handler is switched off for the selection below.
    inputType = type;
    // The chip follows without its handler, which would take the type as the user's choice.
    auto handler = std::move (inputChips->onChange);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly to
    // make sure that no handler runs during the selection.
    inputChips->onChange = nullptr;
    inputChips->setSelectedIndex (type);
    inputChips->onChange = std::move (handler);
}

void QuickshotPanel::updateAutoDetection()
{
    // A type the user picked by hand is not overridden, and without a roll the current type stays
    // as it is.
    if (manualInputType || pianoRoll == nullptr)
        return;

    // The type comes first, as the labels and the visible rows are both derived from it.
    showInputType (detectedInputType());
    updateActionLabels();
    updateParamsForAction();
    autoDetectLabel.setText (autoDetected, juce::dontSendNotification);
}

// Copies the controls into a plain struct for the request. Each field starts at its default, which
// doubles as the fallback when a row is missing. Hidden rows are read as well; the request picks
// the values its action needs.
QuickshotRequest::Choices QuickshotPanel::readChoices() const
{
    QuickshotRequest::Choices choices;
    choices.inputType = inputType;
    choices.action = action;
    // The chip's text is parsed as a number. Text without one parses as 0, which the next line
    // turns into 1.
    const auto count = countChips != nullptr ? countChips->getSelectedText().getIntValue() : 1;
    choices.variationCount = count > 0 ? count : 1;

    choices.variationType = chipText ("variationType", choices.variationType);
    choices.melodySource = chipText ("melodySource", choices.melodySource);
    choices.phrasing = chipText ("phrasing", choices.phrasing);
    choices.tonality = chipText ("tonality", choices.tonality);
    choices.complexity = chipText ("complexity", choices.complexity);
    choices.rhythm = chipText ("rhythm", choices.rhythm);
    choices.bassStyle = chipText ("bassSubStyle", choices.bassStyle);
    // These two rows are read by index because the request branches on the position of the chip,
    // not on its text. A missing row leaves the default of 0.
    if (auto* chips = getChipRow ("melodyAlgorithm"))
        choices.melodyAlgorithmIndex = chips->getSelectedIndex();
    if (auto* chips = getChipRow ("bassType"))
        choices.bassTypeIndex = chips->getSelectedIndex();

    // "amount" belongs to the chords input, while "variationAmount" further down is the melody's
    // own slider; the similar keys must not be swapped.
    choices.chordVariationAmount = sliderValue ("amount", choices.chordVariationAmount);
    choices.melodyDensity = sliderValue ("melodyDensity", choices.melodyDensity);
    choices.noteLength = sliderValue ("noteLength", choices.noteLength);
    choices.melodyVariationAmount = sliderValue ("variationAmount", choices.melodyVariationAmount);
    choices.bassDensity = sliderValue ("bassDensity", choices.bassDensity);
    return choices;
}

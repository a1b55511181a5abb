/*
 * Builds one parameter row from its table entry, keeps its values in the settings and hands the
 * editor's value on in the form the algorithm reads. The constructor makes one editor at its
 * default; restore() then puts in the stored value where it is usable. Handlers write changes into
 * SettingsManager, while saving the file goes through saveSettings() or saveAfterNotice(). While
 * saves are held, these only raise the shared saveHeld flag, which restore() or
 * releaseNoticeSaves() reports to the caller and clears.
 */
#include "ui/algorithms/AlgorithmParameterRow.h"

#include "settings/SettingsManager.h"
#include "ui/widgets/NoteRangeOverlay.h"

#include <cmath>
#include <utility>

namespace
{
const juce::Colour labelColour { 0xffe8e8e8 };
const juce::Colour darkOutline { 0xff4a4a4a };
constexpr int varyWidth = 44;
constexpr int varyHeight = 24;
} // namespace

// The row keeps references to the table entry and the card's states, so both must outlive it.
AlgorithmParameterRow::AlgorithmParameterRow (const Spec& s, AlgorithmParameterStates& states, juce::Component& container)
    : spec (s),
      cardStates (states)
{
    label.setText (AlgorithmPanelTables::text (spec.label), juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, labelColour);
    label.setFont (juce::Font (13.0f));
    label.setMinimumHorizontalScale (0.8f);
    container.addAndMakeVisible (label);

    // Each kind needs a case that fills one of the editor pointers: getEditor() is dereferenced
    // after the switch, in setVisible() and in place() without a null check.
    switch (spec.kind)
    {
    case Kind::list:
        buildList();
        break;
    case Kind::slider:
        buildSlider();
        break;
    case Kind::chips:
        buildChips();
        break;
    case Kind::onOffSwitch:
        buildOnOffSwitch();
        break;
    case Kind::noteRange:
        buildRangeButton();
        break;
    }

    container.addAndMakeVisible (getEditor());

    if (*spec.stateKey != 0)
    {
        buildVarySwitch();
        container.addAndMakeVisible (*varySwitch);
    }
}

AlgorithmParameterRow::~AlgorithmParameterRow() = default;

void AlgorithmParameterRow::buildList()
{
    list = std::make_unique<juce::ComboBox>();
    for (int i = 0; i < spec.items.size(); ++i)
        list->addItem (spec.items[i], i + 1);

    // The asynchronous notice makes the list store its (restored) value once the window is up.
    list->setSelectedId ((int) spec.defaultValue, juce::sendNotificationAsync);
    list->setTooltip (AlgorithmPanelTables::text (spec.tooltip));

    if (spec.storesOnChange)
    {
        // The id is read when the notice arrives, not when it was queued, so the notice queued
        // above stores whatever restore() has selected by then.
        list->onChange = [this]
        {
            SettingsManager::getInstance()->setAlgorithmIntParam (spec.cardId, spec.settingsKey, list->getSelectedId());
            saveAfterNotice();
        };
    }
}

void AlgorithmParameterRow::buildSlider()
{
    slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    // The range comes first because setValue() clamps to the range in force; within the slider's
    // initial 0 to 10, a default of 50 would become 10.
    slider->setRange (spec.minimum, spec.maximum, spec.interval);
    slider->setValue (spec.defaultValue, juce::sendNotificationAsync);
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
    slider->setNumDecimalPlacesToDisplay (spec.decimals);
    if (spec.darkValueBoxOutline)
        slider->setColour (juce::Slider::textBoxOutlineColourId, darkOutline);
    slider->setTooltip (AlgorithmPanelTables::text (spec.tooltip));

    // Saving on every step of a drag would write the whole settings file dozens of times a
    // second; a drag saves once, when it ends.
    slider->onValueChange = [this]
    {
        storeSliderValue();
        // getThumbBeingDragged() is -1 when no thumb is held, as for the queued first notice, so
        // such a change asks for its save here.
        if (slider->getThumbBeingDragged() < 0)
            saveAfterNotice();
    };
    slider->onDragEnd = [this] { saveSettings(); };
}

void AlgorithmParameterRow::buildChips()
{
    chips = std::make_unique<ChipSelector> (spec.items, 0, spec.chipWidth);
    chips->setTooltip (AlgorithmPanelTables::text (spec.tooltip));

    chips->onChange = [this] (int index, const juce::String&)
    {
        if (spec.storesOnChange)
        {
            SettingsManager::getInstance()->setAlgorithmIntParam (spec.cardId, spec.settingsKey, index);
            saveSettings();
        }

        if (spec.laysOutOnChange && onLayoutNeeded)
            onLayoutNeeded();
    };
}

void AlgorithmParameterRow::buildOnOffSwitch()
{
    onOffSwitch = std::make_unique<ToggleSwitch>();
    onOffSwitch->setOn (spec.defaultValue != 0.0);
    onOffSwitch->setTooltip (AlgorithmPanelTables::text (spec.tooltip));

    onOffSwitch->onToggle = [this] (bool on)
    {
        cardStates[spec.stateKey].value = on ? "true" : "false";
        SettingsManager::getInstance()->setAlgorithmBoolParam (spec.cardId, spec.settingsKey, on);
        saveSettings();
    };
}

void AlgorithmParameterRow::buildRangeButton()
{
    rangeButton = std::make_unique<juce::TextButton>();
    rangeButton->setTooltip (AlgorithmPanelTables::text (spec.tooltip));
    setRangeButtonText();
    rangeButton->onClick = [this]
    {
        if (onRangeButtonClicked)
            onRangeButtonClicked();
    };
}

void AlgorithmParameterRow::buildVarySwitch()
{
    varySwitch = std::make_unique<ToggleSwitch>();
    varySwitch->setOn (spec.varyAtStart);
    // No toggle handler is attached yet, so the start state goes into the map directly, which also
    // creates a missing entry.
    cardStates[spec.stateKey].vary = spec.varyAtStart;
    varySwitch->setTooltip (AlgorithmPanelTables::text (spec.varyTooltip));

    varySwitch->onToggle = [this] (bool on)
    {
        cardStates[spec.stateKey].vary = on;
        if (*spec.varyKey != 0)
        {
            SettingsManager::getInstance()->setAlgorithmBoolParam (spec.cardId, spec.varyKey, on);
            saveSettings();
        }
    };
}

//==============================================================================
bool AlgorithmParameterRow::restore()
{
    {
        // The hold covers just this block; leaving it puts the old value back, so later changes
        // save normally again. Handlers that fire meanwhile still store their values.
        const juce::ScopedValueSetter<bool> hold (holdingSaves, true);
        restoreEditors();
    }

    // Reading and clearing in one step keeps a later releaseNoticeSaves() from reporting the same
    // request again.
    return std::exchange (saveHeld, false);
}

bool AlgorithmParameterRow::releaseNoticeSaves() noexcept
{
    // A notice arriving after this point saves by itself, so the hold must last until the queued
    // notices are delivered if they are to share one save.
    holdingNoticeSaves = false;
    return std::exchange (saveHeld, false);
}

void AlgorithmParameterRow::restoreEditors()
{
    auto* settings = SettingsManager::getInstance();
    // Rows with an empty settings key stay at their defaults. The note range is read regardless,
    // since it uses three keys of its own.
    const bool kept = *spec.settingsKey != 0;

    if (kept && list != nullptr)
    {
        // An id that names no item (a hand-edited file) would leave the list blank and hand the
        // algorithm an empty text; the default stays instead and is written back.
        const auto id = settings->getAlgorithmIntParam (spec.cardId, spec.settingsKey, (int) spec.defaultValue);
        if (id >= 1 && id <= list->getNumItems())
            list->setSelectedId (id, juce::dontSendNotification);
    }
    else if (kept && slider != nullptr)
    {
        const auto value = settings->getAlgorithmFloatParam (spec.cardId, spec.settingsKey, (float) spec.defaultValue);
        // Infinity would pass the floor test, hence the finite check. With a floor of 1, a stored
        // 0.5 is ignored and the default stays; a value above the maximum is clamped by the
        // slider.
        if (std::isfinite (value) && value >= spec.restoreFloor)
            slider->setValue (value, juce::dontSendNotification);
    }
    else if (kept && chips != nullptr)
    {
        const auto index = settings->getAlgorithmIntParam (spec.cardId, spec.settingsKey, 0);
        if (index >= 0 && index < (int) chips->chips.size())
            chips->setSelectedIndex (index);
    }
    else if (kept && onOffSwitch != nullptr)
    {
        onOffSwitch->setOn (settings->getAlgorithmBoolParam (spec.cardId, spec.settingsKey, spec.defaultValue != 0.0));
    }
    else if (rangeButton != nullptr)
    {
        lowNote = settings->getAlgorithmIntParam (spec.cardId, "lowNote", AlgorithmPanelTables::defaultLowNote);
        highNote = settings->getAlgorithmIntParam (spec.cardId, "highNote", AlgorithmPanelTables::defaultHighNote);
        rangePreset = settings->getAlgorithmIntParam (spec.cardId, "noteRangePreset", AlgorithmPanelTables::defaultRangePreset);
        // Only the members are corrected; the stored numbers stay as they are until
        // applyNoteRange() writes a new range.
        sanitiseNoteRange (lowNote, highNote, rangePreset);
        setRangeButtonText();
    }

    if (varySwitch != nullptr && *spec.varyKey != 0)
    {
        const auto on = settings->getAlgorithmBoolParam (spec.cardId, spec.varyKey, spec.varyAtStart);
        varySwitch->setOn (on);
        cardStates[spec.stateKey].vary = on;
    }
}

void AlgorithmParameterRow::sanitiseNoteRange (int& low, int& high, int& presetIndex)
{
    using namespace AlgorithmPanelTables;

    low = juce::jlimit (0, 127, low);
    high = juce::jlimit (0, 127, high);
    // Swapped before the span test, which would otherwise see a negative span: 90 and 20 become 20
    // to 90 instead of 90 to 102.
    if (high < low)
        std::swap (low, high);

    if (high - low < minimumRangeSpan)
    {
        // The range grows upward and slides down only at the top: 60 to 65 becomes 60 to 72, while
        // 120 to 125 becomes 115 to 127.
        high = juce::jmin (127, low + minimumRangeSpan);
        low = high - minimumRangeSpan;
    }

    if (presetIndex < 0 || presetIndex > customRangePreset)
        presetIndex = customRangePreset;
}

void AlgorithmParameterRow::applyNoteRange (int low, int high, int presetIndex)
{
    // The parameters are copies, so the caller's numbers stay untouched. All three settings are
    // written before the single save.
    sanitiseNoteRange (low, high, presetIndex);
    lowNote = low;
    highNote = high;
    rangePreset = presetIndex;
    setRangeButtonText();

    auto* settings = SettingsManager::getInstance();
    settings->setAlgorithmIntParam (spec.cardId, "lowNote", lowNote);
    settings->setAlgorithmIntParam (spec.cardId, "highNote", highNote);
    settings->setAlgorithmIntParam (spec.cardId, "noteRangePreset", rangePreset);
    saveSettings();
}

juce::String AlgorithmParameterRow::getRangeText() const
{
    return NoteRangeOverlay::midiNoteToName (lowNote) + " - " + NoteRangeOverlay::midiNoteToName (highNote);
}

void AlgorithmParameterRow::setRangeButtonText()
{
    const auto text = getRangeText();
    if (rangeButton != nullptr && rangeButton->getButtonText() != text)
        rangeButton->setButtonText (text);
}

//==============================================================================
juce::Component* AlgorithmParameterRow::getEditor() const noexcept
{
    // The constructor fills one editor pointer per row, so the order of these tests does not
    // matter.
    if (list != nullptr)
        return list.get();
    if (slider != nullptr)
        return slider.get();
    if (chips != nullptr)
        return chips.get();
    if (onOffSwitch != nullptr)
        return onOffSwitch.get();
    return rangeButton.get();
}

void AlgorithmParameterRow::setVisible (bool shouldBeVisible)
{
    label.setVisible (shouldBeVisible);
    getEditor()->setVisible (shouldBeVisible);
    if (varySwitch != nullptr)
        varySwitch->setVisible (shouldBeVisible);
}

void AlgorithmParameterRow::place (int top, int height, int width)
{
    // At a width of 200, a list has its label from 8 to 68 and, with the default limit of 140, its
    // editor from 68 to 208, just short of the default Vary position of 212. At a width of 40 the
    // label takes everything and the editor's width is 0.
    const auto labelWidth = juce::jmin (spec.kind == Kind::noteRange ? 75 : 60, width);
    label.setBounds (8, top, labelWidth, height);

    const auto editorWidth = juce::jmin (spec.maxEditorWidth, juce::jmax (0, width - labelWidth));
    const auto editorHeight = spec.maxEditorHeight > 0 ? juce::jmin (spec.maxEditorHeight, height) : height;
    getEditor()->setBounds (labelWidth + 8, top, editorWidth, editorHeight);

    if (varySwitch != nullptr)
        varySwitch->setBounds (spec.varyX, top, varyWidth, varyHeight);
}

//==============================================================================
juce::String AlgorithmParameterRow::formatSliderValue (double value, int decimals)
{
    if (decimals <= 0)
        return juce::String ((juce::int64) value);

    // Half up on the magnitude; the small bias keeps a value that sits on a half in decimal
    // (0.125) from being read just below it in binary.
    const auto scale = std::pow (10.0, decimals);
    const auto magnitude = std::floor (std::abs (value) * scale + 0.5 + 1.0e-9) / scale;
    // The sign returns only on a magnitude above zero: with two decimals, -0.126 gives -0.13,
    // while -0.004 gives 0.00 without a minus.
    return juce::String (value < 0.0 && magnitude > 0.0 ? -magnitude : magnitude, decimals);
}

juce::var AlgorithmParameterRow::getHandedOnValue() const
{
    if (list != nullptr)
        return list->getText();
    if (slider != nullptr)
        return formatSliderValue (slider->getValue(), spec.decimals);
    if (chips != nullptr)
    {
        const auto index = chips->getSelectedIndex();
        // The chip must also be marked as selected; with none selected, the algorithm gets an
        // empty text.
        return juce::isPositiveAndBelow (index, (int) chips->chips.size()) && chips->chips[(size_t) index]->isSelected
            ? chips->chips[(size_t) index]->text
            : juce::String();
    }
    if (onOffSwitch != nullptr)
        return onOffSwitch->getOn() ? "true" : "false";
    return {};
}

double AlgorithmParameterRow::getNumericValue() const
{
    if (list != nullptr)
        return list->getSelectedId();
    if (slider != nullptr)
        return slider->getValue();
    if (chips != nullptr)
        return chips->getSelectedIndex();
    return 0.0;
}

bool AlgorithmParameterRow::isVaried() const noexcept
{
    return varySwitch != nullptr && varySwitch->getOn();
}

void AlgorithmParameterRow::storeSliderValue()
{
    SettingsManager::getInstance()->setAlgorithmFloatParam (spec.cardId, spec.settingsKey, (float) slider->getValue());
}

void AlgorithmParameterRow::saveSettings()
{
    if (holdingSaves)
    {
        saveHeld = true;
        return;
    }

    SettingsManager::getInstance()->save();
}

void AlgorithmParameterRow::saveAfterNotice()
{
    // List and slider value notices pass through here. Chips, switches, drag ends and a confirmed
    // range call saveSettings() directly, so holdNoticeSaves() does not hold them back. Past this
    // test, the hold set by restore() still applies.
    if (holdingNoticeSaves)
    {
        saveHeld = true;
        return;
    }

    saveSettings();
}

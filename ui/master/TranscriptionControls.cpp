/*
 * Keeps a panel's transcription sliders, scale box and note range button in step with the settings
 * and the processor. The constructor fills the controls from the settings without notifying, then
 * attaches the slider callbacks. A slider change writes the settings in memory and reconfigures
 * the processor, with the file saved once a drag ends; a scale change also refilters and resnaps
 * the raw transcription and hands the result to the owner. The static functions hold the
 * arithmetic: length conversion, scale snapping and rounding up to whole bars.
 */
#include "ui/master/TranscriptionControls.h"

#include "core/engines/TimingLimits.h"
#include "core/processor/PluginProcessor.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"
#include "ui/master/SliderTextLookAndFeel.h"
#include "ui/views/PianoRoll.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 thumbColour = 0xffff8c00;
constexpr juce::uint32 trackColour = 0xff3a3a3a;
constexpr juce::uint32 labelColour = 0xffa0a0a0;

// Combo ids: 1 is None, then each root takes two, 2 + 2 * root for major and 3 + 2 * root for
// minor. A is root 9, so A Minor is 21, and B Minor is the last at 25. The settings store these
// ids, so renumbering them would change what saved values mean.
constexpr int noScaleId = 1;
constexpr int lastScaleId = 25;
constexpr int maxSnapDistance = 6;

const char* const pitchNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** Writes `key` of the group "transcription" in memory, creating the group when it is missing. */
void writeTranscriptionSetting (SettingsManager& settings, const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock sl (settings.getLock());
    if (auto* group = SettingsTree::getOrAddObject (settings.getConfigData(), "transcription"))
        group->setProperty (key, value);
}

bool isInScale (int note, int root, int mode) noexcept
{
    static constexpr bool major[12] = { true, false, true, false, true, true, false, true, false, true, false, true };
    static constexpr bool minor[12] = { true, false, true, true, false, true, false, true, true, false, true, false };
    // The added 12 and second modulo handle notes below the root, where % gives a negative result:
    // note 0 with root 2 gives -2, then 10, a valid index.
    const auto degree = (((note - root) % 12) + 12) % 12;
    return mode == 0 ? major[degree] : minor[degree];
}
} // namespace

TranscriptionControls::TranscriptionControls (juce::Component& owner, OrvantisAudioProcessor& proc, SliderTextLookAndFeel& look,
                                              juce::LookAndFeel* picker)
    : parent (owner),
      processor (proc),
      sliderLook (look),
      pickerLook (picker)
{
    setUpSlider (sensitivitySlider, sensitivityLabel, "Sensitivity", 5.0, 95.0, 70.0, "%", "Higher = more notes detected");
    setUpSlider (minDurationSlider, minDurationLabel, "Dur. min.", 0.02, 0.5, 0.04, " bars", "Minimum note length (bars)");
    // 0.525 bars is what averageLengthForSplitSensitivity returns for 0.5, the fallback used when
    // reading the settings.
    setUpSlider (avgDurationSlider, avgDurationLabel, "Dur. avg.", 0.05, 1.0, 0.525, " bars", "Average note length (bars)");

    sensitivitySlider.setNumDecimalPlacesToDisplay (0);
    minDurationSlider.setNumDecimalPlacesToDisplay (2);
    avgDurationSlider.setNumDecimalPlacesToDisplay (2);

    for (auto* slider : { &sensitivitySlider, &minDurationSlider, &avgDurationSlider })
        slider->setLookAndFeel (&sliderLook);

    setUpScaleRow();
    readValuesFromSettings();

    // Installed after the stored values are shown, so that showing them stores nothing.
    for (auto* slider : { &sensitivitySlider, &minDurationSlider, &avgDurationSlider })
    {
        slider->onValueChange = [this, slider] { sliderChanged (*slider); };
        slider->onDragEnd = [this] { sliderDragEnded(); };
    }

    updateNoteRangeButtonText();
    setVisible (false);
}

TranscriptionControls::~TranscriptionControls()
{
    noteRangeOverlay.reset();

    // The look belongs to the caller, and JUCE requires that no component still uses one when it
    // is deleted.
    for (auto* slider : { &sensitivitySlider, &minDurationSlider, &avgDurationSlider })
        slider->setLookAndFeel (nullptr);
}

void TranscriptionControls::setUpSlider (juce::Slider& slider, juce::Label& label, const juce::String& labelText, double minimum,
                                         double maximum, double defaultValue, const juce::String& suffix, const juce::String& tooltip)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 18);
    slider.setRange (minimum, maximum, 0.01);
    slider.setValue (defaultValue, juce::dontSendNotification);
    slider.setTextValueSuffix (suffix);
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (thumbColour));
    slider.setColour (juce::Slider::trackColourId, juce::Colour (trackColour));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setTooltip (tooltip);
    parent.addAndMakeVisible (slider);

    setUpSmallLabel (label, labelText);
}

void TranscriptionControls::setUpSmallLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (labelColour));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setMinimumHorizontalScale (0.7f);
    parent.addAndMakeVisible (label);
}

void TranscriptionControls::setUpScaleRow()
{
    setUpSmallLabel (scaleLabel, "Scale");
    scaleLabel.setTooltip ("Scale quantize (snap notes to a key)");

    scaleComboBox.setTooltip ("Snap transcribed notes to a key/scale");
    scaleComboBox.addItem ("None", noScaleId);
    for (int root = 0; root < 12; ++root)
    {
        scaleComboBox.addItem (juce::String (pitchNames[root]) + " Major", 2 + 2 * root);
        scaleComboBox.addItem (juce::String (pitchNames[root]) + " Minor", 3 + 2 * root);
    }
    scaleComboBox.onChange = [this] { scaleChanged(); };
    parent.addAndMakeVisible (scaleComboBox);

    setUpSmallLabel (rangeLabel, "Range");

    noteRangeButton.setTooltip ("Set note range filter for transcription");
    noteRangeButton.onClick = [this] { showNoteRangeOverlay(); };
    parent.addAndMakeVisible (noteRangeButton);
}

void TranscriptionControls::readValuesFromSettings()
{
    auto& settings = *SettingsManager::getInstance();

    sensitivitySlider.setValue (settings.getTranscriptionNoteSensitivity (70), juce::dontSendNotification);
    minDurationSlider.setValue (settings.getTranscriptionMinDuration (0.04f), juce::dontSendNotification);
    avgDurationSlider.setValue (averageLengthForSplitSensitivity (settings.getTranscriptionSplitSensitivity (0.5f)),
                                juce::dontSendNotification);
    // An unknown stored code becomes None, since an id without an item would leave the box with
    // nothing selected.
    scaleComboBox.setSelectedId (scaleIdForCode (settings.getTranscriptionScaleQuantize (1)), juce::dontSendNotification);

    noteRange = TranscriptionNoteRange::fromSettings (settings);
}

void TranscriptionControls::setVisible (bool shouldBeVisible)
{
    for (auto* control : std::initializer_list<juce::Component*> { &sensitivitySlider, &minDurationSlider, &avgDurationSlider,
                                                                   &sensitivityLabel, &minDurationLabel, &avgDurationLabel, &scaleLabel,
                                                                   &scaleComboBox, &rangeLabel, &noteRangeButton })
        control->setVisible (shouldBeVisible);
}

void TranscriptionControls::layOutScaleRow (juce::Rectangle<int> column)
{
    // A column 200 wide gives label 55, gap 4 and box 141; one 40 wide gives 40, 0 and 0. The two
    // limits keep the box's width from going negative in a narrow column.
    const auto labelWidth = std::min (column.getWidth(), 55);
    const auto gap = std::min (column.getWidth() - labelWidth, 4);
    scaleLabel.setBounds (column.getX(), column.getY(), labelWidth, column.getHeight());
    scaleComboBox.setBounds (column.getX() + labelWidth + gap, column.getY(), column.getWidth() - labelWidth - gap, column.getHeight());
}

void TranscriptionControls::updateNoteRangeButtonText()
{
    const auto text = noteRange.buttonText();
    if (noteRangeButton.getButtonText() != text)
        noteRangeButton.setButtonText (text);
}

void TranscriptionControls::showNoteRangeOverlay()
{
    noteRangeOverlay =
        noteRange.makeOverlay (pickerLook,
                               [weakThis = juce::WeakReference<TranscriptionControls> (this)] (const TranscriptionNoteRange& range)
                               {
                                   if (weakThis != nullptr)
                                       weakThis->applyNoteRange (range);
                               });
    noteRangeOverlay->showOverlay (parent.getTopLevelComponent(), &noteRangeButton);
}

void TranscriptionControls::applyNoteRange (const TranscriptionNoteRange& range)
{
    noteRange = range;
    updateNoteRangeButtonText();

    // The transcriber reads the stored range the next time it is configured; applying it here
    // leaves the running transcriber's parameters alone.
    noteRange.store (*SettingsManager::getInstance());
}

void TranscriptionControls::scaleChanged()
{
    // getSelectedId answers 0 when nothing is selected, which is treated as None.
    const auto id = std::max (noScaleId, scaleComboBox.getSelectedId());
    // Has to come before the options are read back below, since the rebuild takes its scale from
    // them.
    processor.selectTranscriptionScale (id);

    // Starts from the raw notes and not the current take, so switching scales does not snap notes
    // that were already moved, and None brings the unsnapped pitches back. Without a callback or
    // events the rebuild is skipped, but the choice is still stored.
    const auto raw = getRawTranscription ? getRawTranscription() : juce::MidiBuffer();
    if (! raw.isEmpty())
    {
        const auto options = processor.getTranscriptionOptions();
        const auto rebuilt = filterAndSnap (raw, options.noteRangeLow, options.noteRangeHigh,
                                            { options.scaleQuantize, options.scaleRoot, options.scaleMode });
        if (onInputRebuilt)
            onInputRebuilt (rebuilt);
    }

    auto& settings = *SettingsManager::getInstance();
    writeTranscriptionSetting (settings, "scaleQuantize", id);
    settings.save();
}

bool TranscriptionControls::selectScaleByName (const juce::String& scaleName)
{
    for (int index = 0; index < scaleComboBox.getNumItems(); ++index)
    {
        // The name must match an item's text exactly, such as "A Minor"; otherwise the selection
        // is left alone.
        if (scaleComboBox.getItemText (index) == scaleName)
        {
            // Notifying asynchronously means scaleChanged runs from the message loop after this
            // returns, so true says that the item was found, not that the input has been rebuilt.
            scaleComboBox.setSelectedId (scaleComboBox.getItemId (index), juce::sendNotificationAsync);
            return true;
        }
    }

    return false;
}

MasterTakeInstaller::Installed TranscriptionControls::installTranscribedTake (OrvantisAudioProcessor& processor, PianoRoll& roll,
                                                                              double audioSeconds)
{
    const auto tempo = processor.getUsableHostTempo();
    const auto rate = processor.getCurrentSampleRate();
    const auto take = processor.copyMasterTake();
    // Seconds up to the last event: sample 96000 at 48000 Hz is 2 s. An empty take or a rate of 0
    // gives 0, which makes transcriptionLengthSeconds fall back to the audio's length.
    const auto clipSeconds = rate > 0.0 && ! take.isEmpty() ? take.getLastEventTime() / rate : 0.0;

    return MasterTakeInstaller::install (processor, roll, take, tempo, transcriptionLengthSeconds (clipSeconds, audioSeconds, tempo));
}

juce::String TranscriptionControls::audioSourceText (bool takeIsEmpty)
{
    return juce::String::fromUTF8 (takeIsEmpty ? "\xe2\x97\x8f Audio (0 notes)" : "\xe2\x97\x8f Audio");
}

void TranscriptionControls::sliderChanged (juce::Slider& slider)
{
    // A drag writes the file once, when it ends; a typed value or a key step at once.
    storeSliderValues (! slider.isMouseButtonDown());
}

void TranscriptionControls::sliderDragEnded()
{
    storeSliderValues (true);
}

void TranscriptionControls::storeSliderValues (bool saveNow)
{
    auto& settings = *SettingsManager::getInstance();
    writeTranscriptionSetting (settings, "noteSensitivity", juce::roundToInt (sensitivitySlider.getValue()));
    writeTranscriptionSetting (settings, "minDuration", minDurationSlider.getValue());
    writeTranscriptionSetting (settings, "splitSensitivity", splitSensitivityForAverageLength (avgDurationSlider.getValue()));

    // Runs after the three writes so that it is handed the new values, and on each change, so a
    // drag reaches the processor before the file is saved.
    processor.configureTranscription (settings);

    if (saveNow)
        settings.save();
}

int TranscriptionControls::scaleIdForCode (int scaleCode) noexcept
{
    return (scaleCode >= noScaleId && scaleCode <= lastScaleId) ? scaleCode : noScaleId;
}

double TranscriptionControls::averageLengthForSplitSensitivity (float splitSensitivity) noexcept
{
    const auto s = std::isnan (splitSensitivity) ? 0.5 : std::clamp ((double) splitSensitivity, 0.05, 0.95);
    // Inverts and rescales, as more splitting means shorter notes: 0.95 maps to 0.05 bars and 0.05
    // to 1 bar, the ends of the average length slider, and 0.5 to 0.45 / 0.9 * 0.95 + 0.05 =
    // 0.525.
    return (0.95 - s) / 0.9 * 0.95 + 0.05;
}

float TranscriptionControls::splitSensitivityForAverageLength (double averageLength) noexcept
{
    // Inverse of the mapping above, up to rounding: 0.525 gives 0.95 - 0.475 / 0.95 * 0.9 = 0.5.
    // Changing one formula without the other would make the slider move when stored values are
    // read back.
    const auto s = 0.95 - (averageLength - 0.05) / 0.95 * 0.9;
    return (float) std::clamp (s, 0.05, 0.95);
}

int TranscriptionControls::snapToScale (int note, int root, int mode) noexcept
{
    if (isInScale (note, root, mode))
        return note;

    // The lower neighbour is tried first and wins a tie. Both scales have a member one semitone
    // either side of each note outside them, so in C major 61 becomes 60; note 0 in D major cannot
    // go down to -1 and becomes 1.
    for (int distance = 1; distance <= maxSnapDistance; ++distance)
        for (const auto candidate : { note - distance, note + distance })
            if (candidate >= 0 && candidate <= 127 && isInScale (candidate, root, mode))
                return candidate;

    return note;
}

juce::MidiBuffer TranscriptionControls::filterAndSnap (const juce::MidiBuffer& raw, int lowNote, int highNote,
                                                       const TranscriptionOptions::Scale& scale)
{
    juce::MidiBuffer result;

    for (const auto metadata : raw)
    {
        auto message = metadata.getMessage();

        if (message.isNoteOnOrOff())
        {
            const auto note = message.getNoteNumber();
            // Both limits are inclusive and apply to the raw pitch, before snapping. Note-on and
            // note-off of one pitch take the same path, so a pair is dropped or moved together.
            if (note < lowNote || note > highNote)
                continue;

            if (scale.on)
                message.setNoteNumber (snapToScale (note, scale.root, scale.mode));
        }

        result.addEvent (message, metadata.samplePosition);
    }

    return result;
}

double TranscriptionControls::transcriptionLengthSeconds (double clipSeconds, double audioSeconds, double tempo) noexcept
{
    auto length = clipSeconds > 0.0 ? clipSeconds : audioSeconds;
    // Written as a negated comparison so that NaN is caught too; the 0 returned leaves the
    // measuring to the roll.
    if (! (length > 0.0) || ! std::isfinite (length))
        return 0.0;

    // A bar is four beats. At 120 BPM that is 2 s, so a 4.3 s clip is 2.15 bars and becomes 3
    // bars, 6 s, while a 4 s clip stays at 2 bars.
    const auto barSeconds = 60.0 / TimingLimits::tempoOr (tempo, 120.0) * 4.0;
    // A take that ends exactly on a bar line keeps that bar count despite rounding noise.
    return std::ceil (length / barSeconds - 1.0e-9) * barSeconds;
}

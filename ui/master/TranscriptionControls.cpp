#include "ui/master/TranscriptionControls.h"

#include "core/PluginProcessor.h"
#include "ui/master/SliderTextLookAndFeel.h"

TranscriptionControls::TranscriptionControls (juce::Component& p, OrvantisAudioProcessor& proc,
                                              SliderTextLookAndFeel& look, juce::LookAndFeel* picker)
    : parent (p), processor (proc), sliderLook (look), pickerLook (picker)
{
}

TranscriptionControls::~TranscriptionControls() = default;

void TranscriptionControls::setVisible (bool) {}
void TranscriptionControls::layOutScaleRow (juce::Rectangle<int>) {}
void TranscriptionControls::updateNoteRangeButtonText() {}
void TranscriptionControls::showNoteRangeOverlay() {}
void TranscriptionControls::applyNoteRange (const TranscriptionNoteRange&) {}
void TranscriptionControls::scaleChanged() {}
int TranscriptionControls::scaleIdForCode (int) noexcept { return 1; }
double TranscriptionControls::averageLengthForSplitSensitivity (float) noexcept { return 0.525; }
float TranscriptionControls::splitSensitivityForAverageLength (double) noexcept { return 0.5f; }

juce::MidiBuffer TranscriptionControls::filterAndSnap (const juce::MidiBuffer& raw, int, int, const TranscriptionOptions::Scale&)
{
    return raw;
}

int TranscriptionControls::snapToScale (int note, int, int) noexcept { return note; }
double TranscriptionControls::transcriptionLengthSeconds (double clipSeconds, double, double) noexcept { return clipSeconds; }

void TranscriptionControls::setUpSlider (juce::Slider&, juce::Label&, const juce::String&, double, double, double,
                                         const juce::String&, const juce::String&) {}
void TranscriptionControls::setUpSmallLabel (juce::Label&, const juce::String&) {}
void TranscriptionControls::setUpScaleRow() {}
void TranscriptionControls::readValuesFromSettings() {}
void TranscriptionControls::sliderChanged (juce::Slider&) {}
void TranscriptionControls::sliderDragEnded() {}
void TranscriptionControls::storeSliderValues (bool) {}

#pragma once

#include "transcriber/TranscriptionOptions.h"
#include "ui/master/MasterTakeInstaller.h"
#include "ui/master/TranscriptionNoteRange.h"
#include "ui/widgets/NoteRangeOverlay.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrvantisAudioProcessor;
class PianoRoll;
class SliderTextLookAndFeel;

/** The master panel's controls for the audio-to-MIDI transcriber: a sensitivity slider, the
    minimum and average note-length sliders, the scale selector and the note-range button, each
    with its small label.

    The controls are children of the panel that owns this object (so the panel lays them out),
    built and then hidden: the main plug-in has no audio input yet, and the panel keeps them
    hidden on every layout and every change of the master input. Every change is written to the
    settings group "transcription" (the keys `TranscriptionParameters::configureTranscription`
    reads). The sliders and the scale also reach the processor's transcription parameters at once;
    a note range only waits in the settings for the next configuration. Message thread only. */
class TranscriptionControls
{
public:
    /** Adds the controls to `parent` and reads their values from the settings. The sliders use
        `sliderLook` (it must outlive this object); the picker's buttons use `pickerLook`. */
    TranscriptionControls (juce::Component& parent, OrvantisAudioProcessor& processor, SliderTextLookAndFeel& sliderLook,
                           juce::LookAndFeel* pickerLook);

    /** Takes the look-and-feel off the sliders before they go. */
    ~TranscriptionControls();

    /** Shows or hides every control. */
    void setVisible (bool shouldBeVisible);

    /** The scale row of the panel's header: the "Scale" label (at most 55 wide) and the
        selector in the rest of `column`, 4 px apart. */
    void layOutScaleRow (juce::Rectangle<int> column);

    /** Sets the note-range button's text from the stored range (repainted only on a change). */
    void updateNoteRangeButtonText();

    /** Opens the note-range picker over the top-level component, anchored at the button. */
    void showNoteRangeOverlay();

    /** What the picker's "Done" does: keeps the range, updates the button, stores it. */
    void applyNoteRange (const TranscriptionNoteRange& range);

    /** The scale selector's action: switches the processor's scale snapping, rebuilds the input
        from a held transcription, and stores the selected id as "scaleQuantize". */
    void scaleChanged();

    /** Selects the scale item whose text is exactly `scaleName` (such as "A Minor", a key the
        analysis of a transcription found), with an asynchronous change that runs the scale
        action; false, changing nothing, when no item has that text. */
    bool selectScaleByName (const juce::String& scaleName);

    //==============================================================================
    /** What a finished transcription leaves: the processor's take shown on the roll at the host
        tempo, its length that of the clip (else `audioSeconds`) rounded up to whole bars, and the
        processor's duration and loop points the roll's. */
    static MasterTakeInstaller::Installed installTranscribedTake (OrvantisAudioProcessor& processor, PianoRoll& roll, double audioSeconds);

    /** The master input's source line for a transcription: "● Audio", or "● Audio (0 notes)". */
    static juce::String audioSourceText (bool takeIsEmpty);

    /** The scale selector's id of a stored "scaleQuantize" code: 1 "None", 2 + 2k major and
        3 + 2k minor on root k; anything else reads as 1. */
    static int scaleIdForCode (int scaleCode) noexcept;

    /** The average-length slider's value for a stored split sensitivity, which it shows inverted. */
    static double averageLengthForSplitSensitivity (float splitSensitivity) noexcept;

    /** The split sensitivity an average-length slider value stands for (the inverse). */
    static float splitSensitivityForAverageLength (double averageLength) noexcept;

    /** The raw transcription with the notes outside low..high left out (note-offs with their
        note-ons) and, when `scale.on`, every note snapped to the nearest scale tone (the lower
        candidate first, at most 6 semitones away); other events pass unchanged. */
    static juce::MidiBuffer filterAndSnap (const juce::MidiBuffer& raw, int lowNote, int highNote,
                                           const TranscriptionOptions::Scale& scale);

    /** The note after snapping to the major (mode 0) or minor scale on `root`. */
    static int snapToScale (int note, int root, int mode) noexcept;

    /** The length of a transcribed take in seconds: the clip's, else the audio's, rounded up to
        whole bars of `tempo` (0 or less reads as 120). */
    static double transcriptionLengthSeconds (double clipSeconds, double audioSeconds, double tempo) noexcept;

    //==============================================================================
    /** The raw result of the last transcription; none while nothing hands the transcriber audio. */
    std::function<juce::MidiBuffer()> getRawTranscription;

    /** Called with the rebuilt input when a scale change re-snaps a held transcription; the panel
        makes it the take and shows it. */
    std::function<void (const juce::MidiBuffer&)> onInputRebuilt;

    juce::Slider sensitivitySlider;
    juce::Slider minDurationSlider;
    juce::Slider avgDurationSlider;
    juce::Label sensitivityLabel;
    juce::Label minDurationLabel;
    juce::Label avgDurationLabel;
    juce::Label scaleLabel;
    juce::ComboBox scaleComboBox;
    juce::Label rangeLabel;
    juce::TextButton noteRangeButton;

    TranscriptionNoteRange noteRange;
    std::unique_ptr<NoteRangeOverlay> noteRangeOverlay;

private:
    void setUpSlider (juce::Slider& slider, juce::Label& label, const juce::String& labelText, double minimum, double maximum,
                      double defaultValue, const juce::String& suffix, const juce::String& tooltip);
    void setUpSmallLabel (juce::Label& label, const juce::String& text);
    void setUpScaleRow();
    void readValuesFromSettings();
    void sliderChanged (juce::Slider& slider);
    void sliderDragEnded();
    void storeSliderValues (bool saveNow);

    juce::Component& parent;
    OrvantisAudioProcessor& processor;
    SliderTextLookAndFeel& sliderLook;
    juce::LookAndFeel* pickerLook = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TranscriptionControls)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranscriptionControls)
};

/*
 * Checks how stored settings fill the transcription controls, how a change reaches the settings
 * and the transcriber's parameters, and how the static functions filter, snap and measure a
 * transcription. The constructor reads the settings, so a test stores them first. Changes sent
 * synchronously can be checked at once, while button clicks and a scale selected by name need the
 * message loop to run. The note range differs from the other values: it is stored at once but
 * reaches the transcriber only when that is next configured.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"
#include "ui/master/SliderTextLookAndFeel.h"
#include "ui/master/TranscriptionControls.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** The controls on a panel-sized parent, as the master panel holds them. */
struct Controls
{
    Controls()
    {
        parent.setSize (450, 400);
        controls = std::make_unique<TranscriptionControls> (parent, processor, sliderLook, nullptr);
    }

    OrvantisAudioProcessor processor;
    SliderTextLookAndFeel sliderLook;
    juce::Component parent;
    // Declared last and so destroyed first, while the parent, the look and the processor given to
    // it still exist.
    std::unique_ptr<TranscriptionControls> controls;
};

std::vector<juce::Component*> allControls (TranscriptionControls& c)
{
    return { &c.sensitivitySlider, &c.minDurationSlider, &c.avgDurationSlider, &c.sensitivityLabel, &c.minDurationLabel,
             &c.avgDurationLabel,  &c.scaleLabel,        &c.scaleComboBox,     &c.rangeLabel,       &c.noteRangeButton };
}
} // namespace

// The split sensitivity of 0.2 is shown as an average length: 1.0 - (0.2 - 0.05) x 0.95 / 0.9 =
// 0.8417 bars. The minimum duration is not stored here, so its 0.04 is the default.
TEST (TranscriptionControls, AreBuiltHiddenWithTheStoredValues)
{
    setSetting ("transcription", "splitSensitivity", 0.2);
    setSetting ("transcription", "noteSensitivity", 55);
    setSetting ("transcription", "scaleQuantize", 5);
    setSetting ("transcription", "noteRangePreset", 1);

    Controls c;
    for (auto* control : allControls (*c.controls))
    {
        EXPECT_EQ (control->getParentComponent(), &c.parent);
        EXPECT_FALSE (control->isVisible());
    }

    // 0.8417, on the slider's 0.01 steps.
    EXPECT_NEAR (c.controls->avgDurationSlider.getValue(), 0.84, 0.0001);
    EXPECT_EQ (c.controls->avgDurationSlider.getTextFromValue (c.controls->avgDurationSlider.getValue()), "0.84 bars");
    EXPECT_DOUBLE_EQ (c.controls->sensitivitySlider.getValue(), 55.0);
    EXPECT_DOUBLE_EQ (c.controls->minDurationSlider.getValue(), 0.04);
    // Code 1 is no scale; from C Major at 2 each root takes two codes, major before minor, so 5 is
    // C# Minor. Twelve roots make the 25 items checked below.
    EXPECT_EQ (c.controls->scaleComboBox.getText(), "C# Minor");
    EXPECT_EQ (c.controls->noteRangeButton.getButtonText(), "Mid (C3 - B4)");
    EXPECT_EQ (c.controls->scaleComboBox.getNumItems(), 25);
    EXPECT_EQ (c.controls->sensitivitySlider.getTooltip(), "Higher = more notes detected");

    // Showing what is stored writes nothing.
    EXPECT_TRUE (savedSetting ("transcription", "noteSensitivity").isVoid());
}

// The map is linear and falling: 0.05 gives 1.0 bars, 0.95 gives 0.05, and 0.5 lies midway at
// 0.525. Inputs beyond the ends are held there, as 0.99 and 0.0 show.
TEST (TranscriptionControls, MapsTheSplitSensitivityOntoTheAverageLengthAndBack)
{
    const std::pair<float, double> cases[] = { { 0.5f, 0.525 }, { 0.95f, 0.05 }, { 0.99f, 0.05 },
                                               { 0.05f, 1.0 },  { 0.0f, 1.0 },   { 0.2f, 0.841667 } };
    for (const auto& [split, average] : cases)
        EXPECT_NEAR (TranscriptionControls::averageLengthForSplitSensitivity (split), average, 0.00001) << split;

    // Only splits from 0.05 to 0.95 survive the round trip; a clamped 0.99 would come back as
    // 0.95.
    for (const auto split : { 0.05f, 0.2f, 0.5f, 0.8f, 0.95f })
        EXPECT_NEAR (
            TranscriptionControls::splitSensitivityForAverageLength (TranscriptionControls::averageLengthForSplitSensitivity (split)),
            split, 0.00001);
}

TEST (TranscriptionControls, ScaleSelectionSwitchesSnappingAndIsStored)
{
    Controls c;
    auto& parameters = c.processor.getTranscription().parameters;

    // The synchronous notification runs the handler inside this call, so the results can be read
    // right after it. Code 5 gives root (5 - 2) / 2 = 1 and mode (5 - 2) % 2 = 1, minor.
    c.controls->scaleComboBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_TRUE (parameters.scaleQuantize.load());
    EXPECT_EQ (parameters.scaleRoot.load(), 1);
    EXPECT_EQ (parameters.scaleMode.load(), 1);
    EXPECT_EQ ((int) savedSetting ("transcription", "scaleQuantize"), 5);

    c.controls->scaleComboBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (parameters.scaleQuantize.load());
    EXPECT_EQ ((int) savedSetting ("transcription", "scaleQuantize"), 1);

    // 25 is the last valid code. A code outside the list falls back to 1, so a bad stored value
    // turns snapping off.
    EXPECT_EQ (TranscriptionControls::scaleIdForCode (25), 25);
    EXPECT_EQ (TranscriptionControls::scaleIdForCode (26), 1);
    EXPECT_EQ (TranscriptionControls::scaleIdForCode (-3), 1);
}

// The new scale is applied to the raw notes from getRawTranscription. Note 61 becomes 60, and its
// note-off must move with it, or note 60 would be left sounding.
TEST (TranscriptionControls, ScaleChangeRebuildsAHeldTranscription)
{
    Controls c;
    juce::MidiBuffer raw;
    raw.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0);
    raw.addEvent (juce::MidiMessage::noteOff (1, 61), 1000);
    c.controls->getRawTranscription = [raw] { return raw; };

    std::optional<juce::MidiBuffer> rebuilt;
    c.controls->onInputRebuilt = [&] (const juce::MidiBuffer& midi) { rebuilt = midi; };
    c.controls->scaleComboBox.setSelectedId (2, juce::sendNotificationSync); // C Major

    ASSERT_TRUE (rebuilt.has_value());
    ASSERT_EQ (rebuilt->getNumEvents(), 2);
    for (const auto metadata : *rebuilt)
        EXPECT_EQ (metadata.getMessage().getNoteNumber(), 60);
}

// The stored value and the parameter can differ in unit: a sensitivity of 40 is stored as 40, but
// the transcriber reads 0.4.
TEST (TranscriptionControls, SlidersWriteWhatTheTranscriberReads)
{
    Controls c;
    auto& parameters = c.processor.getTranscription().parameters;

    c.controls->sensitivitySlider.setValue (40.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) savedSetting ("transcription", "noteSensitivity"), 40);
    EXPECT_FLOAT_EQ (parameters.noteSensitivity.load(), 0.4f);

    c.controls->minDurationSlider.setValue (0.12, juce::sendNotificationSync);
    EXPECT_NEAR ((double) savedSetting ("transcription", "minDuration"), 0.12, 0.0001);
    EXPECT_NEAR (parameters.minNoteLength.load(), 0.12f, 0.0001f);

    // The slider shows a length but the split sensitivity is stored. 0.8417 lands on the 0.84
    // step, which maps back to about 0.2016, hence the tolerance of 0.01.
    c.controls->avgDurationSlider.setValue (TranscriptionControls::averageLengthForSplitSensitivity (0.2f), juce::sendNotificationSync);
    EXPECT_NEAR ((double) savedSetting ("transcription", "splitSensitivity"), 0.2, 0.01);
    EXPECT_NEAR (parameters.splitSensitivity.load(), 0.2f, 0.01f);
}

// Follows a picked range from the button into the settings and, through configureTranscription, to
// the transcriber. triggerClick only queues a click, so runPendingMessages must follow before the
// outcome is checked.
TEST (TranscriptionControls, TheNoteRangePickerStoresTheRangeAndLeavesTheTranscriberAlone)
{
    juce::Component window;
    window.setSize (900, 600);
    Controls c;
    window.addAndMakeVisible (c.parent);

    c.controls->noteRangeButton.triggerClick();
    runPendingMessages();
    ASSERT_NE (c.controls->noteRangeOverlay, nullptr);
    auto* first = c.controls->noteRangeOverlay.get();
    EXPECT_EQ (first->getParentComponent(), &window); // over the top-level component
    EXPECT_EQ (first->getPresetIndex(), 2);

    // Both clicks are queued in this order, so the preset is chosen before Done accepts it.
    first->getPresetButton (1).triggerClick();
    first->getDoneButton().triggerClick();
    runPendingMessages();

    EXPECT_EQ (c.controls->noteRange, (TranscriptionNoteRange { 1, 60, 83 }));
    EXPECT_EQ (c.controls->noteRangeButton.getButtonText(), "Mid (C3 - B4)");
    EXPECT_EQ ((int) savedSetting ("transcription", "noteRangePreset"), 1);
    EXPECT_EQ ((int) savedSetting ("transcription", "noteRangeMin"), 60);
    EXPECT_EQ ((int) savedSetting ("transcription", "noteRangeMax"), 83);
    EXPECT_EQ (c.processor.getTranscription().parameters.noteRangeLow.load(), 12) << "the range waits for the next configuration";
    EXPECT_EQ (c.processor.getTranscription().parameters.noteRangeHigh.load(), 120);
    c.processor.configureTranscription (*SettingsManager::getInstance());
    EXPECT_EQ (c.processor.getTranscription().parameters.noteRangeLow.load(), 60) << "and the stored range is what it then reads";
    EXPECT_EQ (c.processor.getTranscription().parameters.noteRangeHigh.load(), 83);

    // Opening again replaces the picker; cancelling keeps the range.
    c.controls->showNoteRangeOverlay();
    // The new picker starts from the range just chosen, not from preset 2 as before. `first`
    // pointed to the replaced picker and must not be used from here on.
    EXPECT_EQ (c.controls->noteRangeOverlay->getPresetIndex(), 1);
    EXPECT_EQ (c.controls->noteRangeOverlay->getLowNote(), 60);
    EXPECT_TRUE (c.controls->noteRangeOverlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (c.controls->noteRange, (TranscriptionNoteRange { 1, 60, 83 }));
}

// Three of the six events stay: the controller and both events of note 60, which lies on the lower
// limit. Note 59 goes together with its later note-off, and 84 is one above the upper limit.
TEST (TranscriptionControls, FilterDropsNotesOutsideTheRangeWithTheirNoteOffs)
{
    juce::MidiBuffer raw;
    raw.addEvent (juce::MidiMessage::noteOn (1, 59, (juce::uint8) 100), 0);
    raw.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 5);
    raw.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    raw.addEvent (juce::MidiMessage::noteOff (1, 59), 100);
    raw.addEvent (juce::MidiMessage::noteOff (1, 60), 110);
    raw.addEvent (juce::MidiMessage::noteOn (1, 84, (juce::uint8) 90), 120);

    const auto filtered = TranscriptionControls::filterAndSnap (raw, 60, 83, {});
    juce::StringArray seen;
    for (const auto metadata : filtered)
        seen.add (metadata.getMessage().getDescription());

    EXPECT_EQ (seen.size(), 3) << seen.joinIntoString (" | ");
    for (const auto metadata : filtered)
    {
        // getNoteNumber returns the first data byte of any message, which for the controller is
        // 64, so only note messages are compared.
        if (metadata.getMessage().isNoteOnOrOff())
        {
            EXPECT_EQ (metadata.getMessage().getNoteNumber(), 60);
        }
    }
}

// The nearest scale tone wins, and of two equally near the lower: 61 in C major lies one from both
// 60 and 62 and becomes 60. Root counts semitones from C; mode 0 is major and 1 minor.
TEST (TranscriptionControls, SnapsToTheNearestScaleToneLowerFirst)
{
    struct Case
    {
        int note, root, mode, expected;
    };
    const Case cases[] = {
        { 61, 0, 0, 60 },   { 66, 0, 0, 65 }, { 60, 0, 0, 60 }, { 64, 0, 0, 64 }, { 64, 0, 1, 63 }, // C minor: E becomes E flat
        { 62, 1, 1, 61 },                                                                           // C# minor: D (degree 1) becomes C#
        { 0, 11, 0, 1 }, // below 0 is skipped: C in B major snaps up to C#
        { 127, 0, 0, 127 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TranscriptionControls::snapToScale (c.note, c.root, c.mode), c.expected) << c.note << " root " << c.root;
}

// At 120 BPM a bar of four beats lasts 2 seconds, so 2.6 seconds round up to 2 bars, 4.0 seconds.
// A length that is already whole must not gain a bar, and NaN counts as no length.
TEST (TranscriptionControls, TranscriptionLengthRoundsUpToWholeBars)
{
    EXPECT_DOUBLE_EQ (TranscriptionControls::transcriptionLengthSeconds (2.6, 0.0, 120.0), 4.0); // 1.3 bars
    EXPECT_DOUBLE_EQ (TranscriptionControls::transcriptionLengthSeconds (4.0, 0.0, 120.0), 4.0);
    EXPECT_DOUBLE_EQ (TranscriptionControls::transcriptionLengthSeconds (0.0, 3.0, 120.0), 4.0); // the audio's length
    EXPECT_DOUBLE_EQ (TranscriptionControls::transcriptionLengthSeconds (2.6, 0.0, 0.0), 4.0);   // tempo 0 reads as 120
    EXPECT_DOUBLE_EQ (TranscriptionControls::transcriptionLengthSeconds (0.0, 0.0, 120.0), 0.0);
    EXPECT_DOUBLE_EQ (TranscriptionControls::transcriptionLengthSeconds (std::nan (""), 0.0, 120.0), 0.0);
}

// The label takes 55 pixels and a gap of 4 follows, so the box starts at 210 + 59 = 269 and keeps
// 200 - 59 = 141.
TEST (TranscriptionControls, ScaleRowSplitsTheColumn)
{
    Controls c;
    c.controls->layOutScaleRow ({ 210, 32, 200, 22 });
    EXPECT_EQ (c.controls->scaleLabel.getBounds(), juce::Rectangle<int> (210, 32, 55, 22));
    EXPECT_EQ (c.controls->scaleComboBox.getBounds(), juce::Rectangle<int> (269, 32, 141, 22));

    // Subtracting the 59 from no width would go negative; the box stops at 0.
    c.controls->layOutScaleRow ({ 0, 0, 0, 22 });
    EXPECT_EQ (c.controls->scaleComboBox.getWidth(), 0);
}

// The last note ends at beat 4 + 1.2 = 5.2, or 1.3 bars, so the take is shown as 2 bars, 4
// seconds. The processor and the roll must agree on the length and the loop.
TEST (TranscriptionControls, AFinishedTranscriptionIsShownInWholeBarsWithMatchingLoop)
{
    OrvantisAudioProcessor processor;
    PianoRoll roll;
    roll.setSize (800, 300);
    reportHostTempo (processor, 120.0);
    // This loop lies far beyond the new take's 4 seconds, and the take below is installed at 90
    // BPM; both must give way to the roll's loop and the host's 120.
    processor.setMasterInputLoop (30.0, 40.0);
    // 1.3 bars at 120 BPM: 2.6 seconds.
    processor.installMasterTake (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 4.0, 1.2 } }), 90.0);

    const auto installed = TranscriptionControls::installTranscribedTake (processor, roll, 0.0);
    EXPECT_DOUBLE_EQ (installed.lengthSeconds, 4.0);
    EXPECT_DOUBLE_EQ (roll.getModel().getLengthSeconds(), 4.0);
    const auto timing = processor.getMasterInputTiming();
    EXPECT_DOUBLE_EQ (timing.lengthSeconds, 4.0);
    EXPECT_DOUBLE_EQ (timing.loopStartSeconds, roll.getModel().getLoopStart());
    EXPECT_DOUBLE_EQ (timing.loopEndSeconds, roll.getModel().getLoopEnd());
    EXPECT_DOUBLE_EQ (processor.getRecordingTempo(), 120.0);
    EXPECT_EQ (countNoteOns (processor.copyMasterTake()), 2);

    EXPECT_EQ (TranscriptionControls::audioSourceText (false), juce::String::fromUTF8 ("\xe2\x97\x8f Audio"));
    EXPECT_EQ (TranscriptionControls::audioSourceText (true), juce::String::fromUTF8 ("\xe2\x97\x8f Audio (0 notes)"));
}

// An unknown name is refused and leaves the selection at 1. A known one returns true at once, but
// its parameters change only when the message loop runs, hence the wait.
TEST (TranscriptionControls, AKeyFoundInATranscriptionSelectsItsScaleLater)
{
    Controls c;
    EXPECT_FALSE (c.controls->selectScaleByName ("H Minor"));
    EXPECT_EQ (c.controls->scaleComboBox.getSelectedId(), 1);

    EXPECT_TRUE (c.controls->selectScaleByName ("A Minor"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return c.processor.getTranscription().parameters.scaleQuantize.load(); }));
    // A is nine semitones above C, so A Minor has the code 2 + 2 x 9 + 1 = 21.
    EXPECT_EQ (c.processor.getTranscription().parameters.scaleRoot.load(), 9);
    EXPECT_EQ ((int) savedSetting ("transcription", "scaleQuantize"), 21);
}

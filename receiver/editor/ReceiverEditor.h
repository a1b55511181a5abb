#pragma once

#include "receiver/plugin/ReceiverProcessor.h"
#include "ui/platform/TextFieldFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The receiver's small window: its name with initials, preset name chips that rename it with
    one click, its connection state with an activity meter, and a notice instead when all five
    registry slots are taken by other receivers. Renames go through the processor; the editor
    never touches the registry itself. Everything runs on the message thread. */
class OrvantisReceiverEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    /** One preset chip and its delete mark (the chip's right-hand 20 x 22 pixels). */
    struct PresetChip
    {
        juce::String name;
        juce::Rectangle<float> bounds;
        juce::Rectangle<float> deleteBounds;
    };

    explicit OrvantisReceiverEditor (OrvantisReceiverProcessor&);
    ~OrvantisReceiverEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The names a receiver gives itself, which the name field leaves empty. */
    static bool isDefaultName (const juce::String& name);

    /** Shows the processor's name in the field, or nothing for a default name. */
    void updateNameDisplay();

    /** Writes the preset names to the shared presets file. */
    void savePresets();

    /** Rebuilds the chips from the preset names: up to three centred rows of three. */
    void layoutPresetChips();

    /** True while this receiver has no slot because all five are taken. */
    bool isInFullState() const;

    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    const std::vector<PresetChip>& getPresetChips() const noexcept { return chips; }
    juce::Label& getNameField() noexcept { return nameField; }
    float getActivityLevel() const noexcept { return activityLevel; }

private:
    void timerCallback() override;
    void handleRename();

    void paintNormalState (juce::Graphics&);
    void paintFullState (juce::Graphics&);
    void paintChips (juce::Graphics&);
    void paintStatusDot (juce::Graphics&, juce::Rectangle<int> row, bool connected);
    void paintSeparator (juce::Graphics&, juce::Rectangle<int> statusRow);
    juce::Rectangle<int> getStatusRow() const;

    OrvantisReceiverProcessor& processor;
    juce::Label nameField;
    std::vector<PresetChip> chips;
    juce::StringArray presetNames;
    float activityLevel = 0.0f;
    juce::int64 lastReceiveTimeSeen = 0;
    // Last, so it stops watching before the window's parts go.
    TextFieldFocus textFieldFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisReceiverEditor)
};

#pragma once

#include "ui/widgets/AutoRecordToggle.h"
#include "ui/widgets/CreateButton.h"
#include "ui/widgets/HomeBadge.h"
#include "ui/widgets/PlayStopButton.h"
#include "ui/widgets/RecordButton.h"
#include "ui/widgets/RecordingInfoLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrvantisAudioProcessor;

/** The master input's transport and status line in the master panel's top left corner: the
    record, play/stop and create buttons, the auto-record switch with its caption, the source
    line over the play button, the hint shown while there is no input, the length line and the
    "+Master" badge.

    The controls are children of the panel that owns this object (so the panel's background
    click and its layout see them as its own); the owner wires their actions. Message thread
    only; the processor outlives it. */
class MasterTransportStrip
{
public:
    explicit MasterTransportStrip (OrvantisAudioProcessor& processor);

    /** Adds the controls to `parent` with their captions and tooltips, the play button unusable. */
    void addTo (juce::Component& parent);

    /** Shows or hides the controls that fold with the panel (the create button stays). */
    void setFoldingControlsVisible (bool shouldBeVisible);

    /** The controls' places; they do not depend on the panel's size. */
    void layOut();

    /** The record button's look: recording or not. */
    void showRecording (bool recording);

    /** The play button usable (full colour) or not (faded). */
    void setPlayButtonUsable (bool usable);

    /** The source line's text, in blue when `coloured` (otherwise its colour stays). */
    void showSource (const juce::String& text, bool coloured);

    /** The source line shown and the no-input hint hidden, as after any new input. */
    void showSourceInsteadOfHint();

    AutoRecordToggle& getAutoRecordToggle() noexcept { return autoRecordToggle; }
    juce::Label& getAutoRecordLabel() noexcept { return autoRecordLabel; }
    RecordButton& getRecordButton() noexcept { return recordButton; }
    PlayStopButton& getPlayStopButton() noexcept { return playStopButton; }
    CreateButton& getCreateButton() noexcept { return createButton; }
    RecordingInfoLabel& getRecordingInfoLabel() noexcept { return recordingInfoLabel; }
    juce::Label& getSourceLabel() noexcept { return sourceLabel; }
    juce::Label& getEmptyHintLabel() noexcept { return emptyHintLabel; }
    HomeBadge& getHomeBadge() noexcept { return homeBadge; }

private:
    AutoRecordToggle autoRecordToggle;
    juce::Label autoRecordLabel;
    RecordButton recordButton;
    PlayStopButton playStopButton;
    CreateButton createButton;
    RecordingInfoLabel recordingInfoLabel;
    juce::Label sourceLabel;
    juce::Label emptyHintLabel;
    HomeBadge homeBadge;

    JUCE_DECLARE_NON_COPYABLE (MasterTransportStrip)
};

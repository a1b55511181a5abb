#pragma once

#include "ui/widgets/RoundMasterButton.h"

#include <functional>

/** The round record button. Every press flips the recording look and reports it, so the owner
    treats a press as both start and stop, and resets `isRecording` when a recording ends on its
    own. The red disc pulses while recording. */
class RecordButton : public RoundMasterButton
{
public:
    RecordButton();
    ~RecordButton() override;

    std::function<void (bool)> onToggle;

    bool isRecording = false;
    float pulsePhase = 0.0f;
    float pulseDirection = 1.0f;

    /** Flips the recording look and reports it, wherever the release happens. */
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** One 125 ms tick of the pulse. */
    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class OrvantisAudioProcessor;

/** The line under the Master's buttons: the input's length and the loop's, in bars at the host
    tempo. While a recording runs it counts up live. */
class RecordingInfoLabel : public juce::Component,
                           private juce::Timer
{
public:
    explicit RecordingInfoLabel (OrvantisAudioProcessor&);
    ~RecordingInfoLabel() override;

    /** Counts from now, every 33 ms. */
    void startRecording();
    /** Stops counting and shows the take's length. */
    void stopRecording();

    /** The text painted for the current values. */
    juce::String getText() const;

    double recordingStartMs = 0.0;
    double durationMs = 0.0;
    double loopDurationMs = 0.0;
    bool isRecording = false;
    double tempo = 120.0;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    /** The take's length in milliseconds, or nothing when there is no take or no known rate. */
    std::optional<double> takeDurationMs() const;

    OrvantisAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingInfoLabel)
};

/*
 * Shows the lengths of the take and the loop in bars. While recording, the length is the time
 * since startRecording, and the timer refreshes the tempo and repaints; afterwards it is the time
 * of the take's last event. The text is worked out afresh at each paint from the stored values.
 */
#include "ui/widgets/RecordingInfoLabel.h"

#include "core/processor/PluginProcessor.h"

RecordingInfoLabel::RecordingInfoLabel (OrvantisAudioProcessor& p) : processor (p) {}

RecordingInfoLabel::~RecordingInfoLabel()
{
    stopTimer();
}

void RecordingInfoLabel::startRecording()
{
    recordingStartMs = juce::Time::getMillisecondCounterHiRes();
    isRecording = true;
    durationMs = 0.0;
    startTimer (33);
}

void RecordingInfoLabel::stopRecording()
{
    isRecording = false;
    durationMs = takeDurationMs().value_or (0.0);
    stopTimer();
    repaint();
}

std::optional<double> RecordingInfoLabel::takeDurationMs() const
{
    const auto take = processor.copyMasterTake();
    const auto sampleRate = processor.getCurrentSampleRate();
    // Written as a negated comparison, the test also turns away a NaN rate, before the division
    // below.
    if (take.getNumEvents() == 0 || ! (sampleRate > 0.0))
        return std::nullopt;
    // Event times count samples: 96000 at a rate of 48000 gives 2000 ms.
    return take.getLastEventTime() / sampleRate * 1000.0;
}

juce::String RecordingInfoLabel::getText() const
{
    const auto elapsedMs = isRecording ? juce::Time::getMillisecondCounterHiRes() - recordingStartMs : durationMs;
    // A bar is always four beats here: at tempo 120, 2000 ms are 4 beats, so 1 bar.
    const auto barsOf = [this] (double ms) { return tempo / 60000.0 * ms * 0.25; };

    return "Full: " + juce::String (barsOf (elapsedMs), 1) + " bars" + "  |  Loop: " + juce::String (barsOf (loopDurationMs), 1) + " bars";
}

void RecordingInfoLabel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffa0a0a0));
    g.setFont (juce::Font (11.0f));
    g.drawText (getText(), getLocalBounds(), juce::Justification::centredLeft, true);
}

void RecordingInfoLabel::timerCallback()
{
    tempo = processor.getHostTempo();

    // A tick that finds recording off, as when the public flag was cleared directly, reads the
    // take once and ends the timer. With no take the former length stays, whereas stopRecording
    // sets it to 0.
    if (! isRecording)
    {
        if (const auto ms = takeDurationMs())
            durationMs = *ms;
        stopTimer();
    }

    repaint();
}

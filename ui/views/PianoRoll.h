#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The master panel's piano roll, reduced to what the editor uses until the roll itself is
    built: the phrase it shows and its loop region (seconds on the phrase's own timeline). */
class PianoRoll : public juce::Component
{
public:
    PianoRoll();
    ~PianoRoll() override;

    /** Shows `midi` (times in samples at `rate`); the loop becomes the whole phrase. */
    void setMidiData (const juce::MidiBuffer& midi, double rate, double bpm, double lengthInSeconds);

    /** The notes of the loop region as a new buffer that starts at 0 (sample times). */
    juce::MidiBuffer getLoopRegionMidiData() const;

    double loopStart = 0.0;
    double loopEnd = 0.0;
    double lengthSeconds = 0.0;
    double tempo = 120.0;
    double sampleRate = 44100.0;

    void paint (juce::Graphics&) override;

private:
    juce::MidiBuffer midiData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRoll)
};

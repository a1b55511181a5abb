#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class OrvantisAudioProcessor;

/** The compact, read-only picture of a MIDI clip: small note bars on a dark ground, the loop
    region shaded, and a playhead while the clip plays. Filled from a sample-timed buffer or a
    tick-timed MIDI file; takes no mouse input.

    To follow playback the owner sets `processor` (and `generationId` in live mode), sets
    `playheadProgress` to -1 and starts the 16 ms timer; the timer stops itself once the
    followed playback has ended. Message thread only. */
class Thumbnail : public juce::Component, public juce::Timer
{
public:
    struct Note
    {
        double startTime = 0.0; ///< seconds, or ticks after setMidiFile
        double duration = 0.0;  ///< above 0
        int pitch = 60;
        float velocity = 0.0f; ///< 0 to 1
        int channel = 1;       ///< 1 to 16
    };

    Thumbnail();
    ~Thumbnail() override;

    /** Rebuilds the notes from a buffer timed in samples; times become seconds. The tempo has
        no effect on the picture. */
    void setMidiBuffer (const juce::MidiBuffer& midi, double sampleRate, double tempo);

    /** Rebuilds the notes from every track of a MIDI file, keeping its ticks. A file without a
        ticks-per-quarter-note division leaves the thumbnail empty. */
    void setMidiFile (const juce::MidiFile& file);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    juce::Array<Note> notes;
    double totalLength = 0.0;
    int minPitch = 127;
    int maxPitch = 0;
    OrvantisAudioProcessor* processor = nullptr;
    juce::String generationId;
    float playheadProgress = -1.0f;
    double loopStart = 0.0;
    double loopEnd = 0.0;

private:
    void clearNotes();
    void addNote (const Note& note);
    void stopFollowing();
    double timeAxisLength() const;
    float paintedPlayheadProgress() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumbnail)
};

#pragma once

#include "core/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace orvantis::test
{
/** A play head the test moves, as a host's transport would. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    bool hasPosition = true;
    double tempo = 120.0;
    bool playing = false;
    double ppq = 0.0;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

/** One event as a test compares it. */
struct SeenEvent
{
    juce::int64 sample = 0;   ///< absolute sample position of the run (block start + offset)
    juce::MidiMessage message;
};

/** Drives a processor block by block the way a host does: the play head advances with the
    blocks while it plays, and every block's output is kept. */
class ProcessorDriver
{
public:
    explicit ProcessorDriver (OrvantisAudioProcessor& processor, double sampleRate = 44100.0, int blockSize = 512);
    ~ProcessorDriver();

    /** Runs one block with `input`; returns its output. */
    juce::MidiBuffer runBlock (const juce::MidiBuffer& input = {}, int numSamples = -1);

    /** Runs `count` blocks without input; returns the output events with absolute positions. */
    std::vector<SeenEvent> runBlocks (int count);

    /** Runs blocks until the play head has passed `ppq` (it must be playing). */
    std::vector<SeenEvent> runUntilPpq (double ppq);

    void setPlaying (bool playing) { head.playing = playing; }
    void setPpq (double ppq) { head.ppq = ppq; }
    void setTempo (double tempo) { head.tempo = tempo; }

    double samplesPerBeat() const { return rate * 60.0 / head.tempo; }

    OrvantisAudioProcessor& processor;
    ScriptedPlayHead head;
    double rate;
    int blockSize;
    juce::int64 samplesRun = 0;
    juce::AudioBuffer<float> audio;
    float loudestSample = 0.0f;
};

/** Writes the lines the audio thread queued, so the log can be read. */
void flushLog();

/** The note-ons of `events` as (sample, note). */
std::vector<std::pair<juce::int64, int>> noteOnsOf (const std::vector<SeenEvent>& events);

/** How many all-notes-off messages (controller 123) `events` holds. */
int countAllNotesOff (const std::vector<SeenEvent>& events);

/** Events of a buffer with their positions. */
std::vector<SeenEvent> eventsOf (const juce::MidiBuffer& buffer, juce::int64 offset = 0);

/** A one-bar loop of four quarter notes (pitches 60, 62, 64, 65) at `tempo` and `rate`. */
juce::MidiBuffer fourQuarterNotes (double tempo = 120.0, double rate = 44100.0);
} // namespace orvantis::test

#include "ui/views/PianoRoll.h"

PianoRoll::PianoRoll() = default;

PianoRoll::~PianoRoll() = default;

void PianoRoll::setMidiData (const juce::MidiBuffer& midi, double rate, double bpm, double lengthInSeconds)
{
    midiData = midi;
    sampleRate = rate > 0.0 ? rate : 44100.0;
    tempo = bpm > 0.0 ? bpm : 120.0;
    lengthSeconds = juce::jmax (0.0, lengthInSeconds);
    loopStart = 0.0;
    loopEnd = lengthSeconds;
    repaint();
}

juce::MidiBuffer PianoRoll::getLoopRegionMidiData() const
{
    const auto first = (int) std::floor (loopStart * sampleRate);
    const auto end = (int) std::floor (loopEnd * sampleRate);

    juce::MidiBuffer region;
    for (const auto metadata : midiData)
        if (metadata.samplePosition >= first && metadata.samplePosition < end)
            region.addEvent (metadata.getMessage(), metadata.samplePosition - first);
    return region;
}

void PianoRoll::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRect (getLocalBounds());
}

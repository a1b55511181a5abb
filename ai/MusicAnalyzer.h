#pragma once

#include "ai/MusicMetadata.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Summarises a phrase (timed in samples) for the prompts and the AI input line. */
class MusicAnalyzer
{
public:
    MusicAnalyzer() = delete;

    /** Tempo, note range, length and key of `buffer`. Every note-on counts once for the key,
        whatever its length. Any thread. */
    static MusicMetadata extractMetadata (const juce::MidiBuffer& buffer, double sampleRate, double bpm);

    /** "C", "C#", ... "B" for a pitch class (read modulo 12). */
    static juce::String noteName (int pitchClass);
};

#pragma once

#include <juce_core/juce_core.h>

/** One entry of the MIDI history, as listed by SettingsManager::getMidiHistory (newest first).
    Entry i belongs to the file "history_<i>.mid" of the history folder. */
struct MidiHistoryEntry
{
    juce::int64 timestamp = 0; ///< time of adding, milliseconds since 1970-01-01 UTC
    int noteCount = 0;         ///< note-ons with a velocity other than 0
    int minPitch = 0;
    int maxPitch = 0;
    double durationBars = 0.0; ///< length in four-beat bars, rounded up
    juce::String source;       ///< where the phrase came from
    juce::String name;         ///< the name shown in the history
    double tempo = 0.0;        ///< BPM
    double sampleRate = 0.0;   ///< Hz of the phrase's event times
    double loopStart = 0.0;    ///< seconds; 0 and 0 mean no loop region
    double loopEnd = 0.0;
};

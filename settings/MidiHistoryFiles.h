#pragma once

#include "settings/MidiHistoryEntry.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The files of the MIDI history: "history_<i>.mid" in the history folder, 0 the newest. */
struct MidiHistoryFiles
{
    static constexpr int maximumEntries = 20;
    static constexpr int ticksPerQuarterNote = 480;

    /** What the history records of a phrase: its sounding note-ons (count, lowest and highest
        note) and its length in whole four-beat bars. `noteCount` 0 means nothing to keep. */
    static MidiHistoryEntry summarise (const juce::MidiBuffer& midi, double sampleRate, double tempo);

    /** The phrase as a format-1 file of 480 ticks per quarter note: a tempo track, then every
        event of the phrase in time order. */
    static juce::MidiFile makeFile (const juce::MidiBuffer& midi, double sampleRate, double tempo);

    /** The file of position `index`. */
    static juce::File getFile (const juce::File& folder, int index);

    /** Moves every history file one position up; the file of the last position is deleted.
        A folder bearing one of the names is left alone. */
    static void rotate (const juce::File& folder);

    /** Writes the newest file whole (replacing what was there); false when it could not. */
    static bool writeNewest (const juce::File& folder, const juce::MidiFile& file);
};

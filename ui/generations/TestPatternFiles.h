#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The developer's reference MIDI files for the right panel's Test menu: twelve files (melody,
    chords, drums, bass; three each) in "<folder>/Assets/MIDI/". The folder is the environment
    variable "ORVANTIS_TEST_MIDI_FOLDER" when set, else the setting "testMidiFolder"; it must be an
    absolute path. No folder is built in. */
class TestPatternFiles
{
public:
    TestPatternFiles() = delete;

    static constexpr const char* environmentVariable = "ORVANTIS_TEST_MIDI_FOLDER";
    static constexpr const char* settingKey = "testMidiFolder";

    /** The menu category of index 0 to 3 ("Melody", "Chords", "Drums", "Bass"). */
    static juce::String categoryName (int category);

    /** The file name of a menu id 1 to 12 ("melody1.mid" ... "bass3.mid"); empty otherwise. */
    static juce::String fileNameForId (int id);

    /** "<folder>/Assets/MIDI"; an invalid file when no absolute folder is configured. */
    static juce::File assetsFolder();

    /** The file of a menu id inside the assets folder; an invalid file when there is none. */
    static juce::File fileForId (int id);

    /** Every event of every track of a standard MIDI file, in track order, at sample positions
        seconds x `sampleRate` (the file's own tempo map); empty when it cannot be read. */
    static juce::MidiBuffer load (const juce::File& file, double sampleRate);
};

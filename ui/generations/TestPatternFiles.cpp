/*
 * Finds the test pattern MIDI files and reads them into buffers. An id from 1 to 12 gives a file
 * name, which fileForId() joins to the configured assets folder; load() then turns the file into
 * events at sample positions. Problems show up as an empty name, file or buffer.
 */
#include "ui/generations/TestPatternFiles.h"

#include "settings/SettingsManager.h"

namespace
{
const char* const categories[] = { "Melody", "Chords", "Drums", "Bass" };
// Shares its order with `categories`, three ids to each entry.
const char* const prefixes[] = { "melody", "chords", "drums", "bass" };
} // namespace

juce::String TestPatternFiles::categoryName (int category)
{
    return juce::isPositiveAndBelow (category, 4) ? juce::String (categories[category]) : juce::String();
}

juce::String TestPatternFiles::fileNameForId (int id)
{
    if (id < 1 || id > 12)
        return {};

    // Id 5 gives index 4, so prefix 4 / 3 = 1 and number 4 % 3 + 1 = 2: "chords2.mid".
    const auto index = id - 1;
    return juce::String (prefixes[index / 3]) + juce::String (index % 3 + 1) + ".mid";
}

juce::File TestPatternFiles::assetsFolder()
{
    auto folder = juce::SystemStats::getEnvironmentVariable (environmentVariable, {}).trim();

    if (folder.isEmpty())
    {
        auto* settings = SettingsManager::getInstance();
        const juce::ScopedLock lock (settings->getLock());
        folder = settings->getConfigData().getProperty (settingKey, {}).toString().trim();
    }

    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder).getChildFile ("Assets").getChildFile ("MIDI");
}

juce::File TestPatternFiles::fileForId (int id)
{
    const auto folder = assetsFolder();
    const auto name = fileNameForId (id);
    if (folder == juce::File() || name.isEmpty())
        return {};

    return folder.getChildFile (name);
}

juce::MidiBuffer TestPatternFiles::load (const juce::File& file, double sampleRate)
{
    juce::MidiBuffer buffer;
    if (! file.existsAsFile())
        return buffer;

    juce::FileInputStream in (file);
    juce::MidiFile midiFile;
    if (! in.openedOk() || ! midiFile.readFrom (in, false))
        return buffer;

    // Must come before the loop below, which multiplies seconds by the rate: 1.5 s at 48000 Hz
    // becomes sample 72000.
    midiFile.convertTimestampTicksToSeconds();
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* event : *midiFile.getTrack (t))
            buffer.addEvent (event->message, (int) (event->message.getTimeStamp() * rate));

    return buffer;
}

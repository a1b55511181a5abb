/*
 * Sums up a MIDI phrase and keeps it as a numbered file in the history folder. Both summarise and
 * makeFile turn sample positions into seconds and beats, so sampleRate and tempo must be above
 * zero. When a phrase is added, rotate has to run before writeNewest, which replaces whatever file
 * is at position 0.
 */
#include "settings/MidiHistoryFiles.h"

#include "platform/SafeFiles.h"

#include <cmath>

MidiHistoryEntry MidiHistoryFiles::summarise (const juce::MidiBuffer& midi, double sampleRate, double tempo)
{
    MidiHistoryEntry entry;
    // With no note-on these stay at 127 and 0, so the pitches mean something only when noteCount
    // is above 0.
    int lowest = 127, highest = 0;
    double latestSeconds = 0.0;

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        latestSeconds = juce::jmax (latestSeconds, metadata.samplePosition / sampleRate);

        if (message.isNoteOn()) // a velocity of 0 is a note-off to JUCE
        {
            ++entry.noteCount;
            lowest = juce::jmin (lowest, message.getNoteNumber());
            highest = juce::jmax (highest, message.getNoteNumber());
        }
    }

    entry.minPitch = lowest;
    entry.maxPitch = highest;
    // An event at 4.5 s and 120 BPM lies 9 beats in, which is 2.25 bars and is stored as 3.
    entry.durationBars = std::ceil (latestSeconds * tempo / 60.0 * 0.25);
    entry.tempo = tempo;
    entry.sampleRate = sampleRate;
    return entry;
}

juce::MidiFile MidiHistoryFiles::makeFile (const juce::MidiBuffer& midi, double sampleRate, double tempo)
{
    juce::MidiMessageSequence tempoTrack;
    const auto microsecondsPerQuarter = juce::roundToInt (60000000.0 / tempo) & 0xffffff;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter), 0.0);

    juce::MidiMessageSequence noteTrack;

    for (const auto metadata : midi)
    {
        auto message = metadata.getMessage();
        // One second at 120 BPM is 2 beats, so tick 960.
        message.setTimeStamp (metadata.samplePosition / sampleRate * tempo / 60.0 * ticksPerQuarterNote);
        noteTrack.addEvent (message);
    }

    noteTrack.updateMatchedPairs();
    noteTrack.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (tempoTrack);
    file.addTrack (noteTrack);
    return file;
}

juce::File MidiHistoryFiles::getFile (const juce::File& folder, int index)
{
    return folder.getChildFile ("history_" + juce::String (index) + ".mid");
}

void MidiHistoryFiles::rotate (const juce::File& folder)
{
    const auto last = getFile (folder, maximumEntries - 1);
    if (last.existsAsFile())
        last.deleteFile();

    // Runs from the highest position down, so each file moves into a place just emptied; counting
    // up would run into files not yet moved.
    for (int index = maximumEntries - 2; index >= 0; --index)
    {
        const auto file = getFile (folder, index);
        const auto next = getFile (folder, index + 1);

        if (file.existsAsFile() && ! next.isDirectory())
            file.moveFileTo (next);
    }
}

bool MidiHistoryFiles::writeNewest (const juce::File& folder, const juce::MidiFile& file)
{
    // Built in memory first, so a file that cannot be serialised leaves the existing one
    // untouched.
    juce::MemoryOutputStream bytes;
    if (! file.writeTo (bytes, 1))
        return false;

    return orvantis::replaceFileContent (getFile (folder, 0), bytes.getData(), bytes.getDataSize());
}

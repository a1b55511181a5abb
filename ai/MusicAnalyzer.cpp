/*
 * Walks a buffer once to collect the note range, the latest event time and the pitches, then lets
 * MusicTheory estimate the key from those pitches.
 */
#include "ai/MusicAnalyzer.h"

#include "ai/NumberText.h"
#include "algorithms/toolkit/MusicTheory.h"
#include "settings/OVLogger.h"

juce::String MusicAnalyzer::noteName (int pitchClass)
{
    // Brings negative values into 0 to 11 first: -1 gives 11, "B".
    return juce::MidiMessage::getMidiNoteName (((pitchClass % 12) + 12) % 12, true, false, 3);
}

MusicMetadata MusicAnalyzer::extractMetadata (const juce::MidiBuffer& buffer, double sampleRate, double bpm)
{
    MusicMetadata metadata;
    metadata.bpm = bpm;

    std::vector<MidiAlgorithms::NoteEvent> keyNotes;
    int latestSample = 0;

    for (const auto event : buffer)
    {
        // Taken from all events, so a closing note-off counts towards the length.
        latestSample = std::max (latestSample, event.samplePosition);
        const auto message = event.getMessage();
        if (! message.isNoteOn())
            continue;

        const auto pitch = message.getNoteNumber();
        metadata.lowestNote = std::min (metadata.lowestNote, pitch);
        metadata.highestNote = std::max (metadata.highestNote, pitch);
        // Apart from the pitch all entries are alike, so nothing else can sway the estimate.
        keyNotes.push_back ({ pitch, 0, 1, 100, 0 });
    }

    // Without a sample rate above 0 the length stays 0.
    if (sampleRate > 0.0)
        metadata.lengthSeconds = latestSample / sampleRate;

    const auto estimate = MidiAlgorithms::MusicTheory::detectKeyKS (keyNotes, 480);
    // Low confidence is only logged; the key is used all the same.
    if (estimate.lowConfidence)
        OVLogger::getInstance()->logDebug ("MusicAnalyzer: low-confidence key estimate (correlation="
                                           + NumberText::fixed (estimate.correlation, 3)
                                           + ", evidence=" + NumberText::fixed (estimate.evidenceBeats, 2) + " beats)");

    metadata.key = noteName (estimate.tonic) + " " + estimate.mode;
    return metadata;
}

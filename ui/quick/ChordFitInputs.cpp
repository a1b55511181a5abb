#include "ui/quick/ChordFitInputs.h"

#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "ui/views/MidiFileImport.h"

#include <cmath>

namespace
{
constexpr int drumChannel = 10;
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;

const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

struct DetectionInput
{
    std::vector<MidiAlgorithms::NoteEvent> notes;
    int lastNoteEnd = 0;
};

/** The notes of every track outside the drum channel, with their lengths from their note-offs. */
DetectionInput notesForDetection (const juce::MidiFile& midiFile, int ticksPerQuarter)
{
    DetectionInput input;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*midiFile.getTrack (t));
        track.updateMatchedPairs();
        for (const auto* holder : track)
        {
            const auto& message = holder->message;
            if (! message.isNoteOn() || message.getChannel() == drumChannel)
                continue;

            MidiAlgorithms::NoteEvent note;
            note.pitch = message.getNoteNumber();
            note.startTick = (int) message.getTimeStamp();
            note.durationTicks =
                holder->noteOffObject != nullptr ? (int) holder->noteOffObject->message.getTimeStamp() - note.startTick : ticksPerQuarter;
            note.velocity = message.getVelocity();
            note.channel = message.getChannel() - 1;
            input.notes.push_back (note);
            input.lastNoteEnd = juce::jmax (input.lastNoteEnd, note.startTick + note.durationTicks);
        }
    }
    return input;
}

ChordFit::ChordInfo chordOf (const MidiAlgorithms::ChordSegment& segment)
{
    ChordFit::ChordInfo chord;
    chord.rootPitch = segment.root + 48;
    for (const auto note : segment.notes)
        if (note % 12 == segment.root)
        {
            chord.rootPitch = note;
            break;
        }
    chord.name = segment.quality;
    chord.notes = segment.notes;
    chord.startTick = segment.startTick;
    chord.lengthTicks = segment.endTick - segment.startTick;
    return chord;
}

double latestLastEvent (const juce::MidiFile& midiFile)
{
    double latest = 0.0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        if (const auto* track = midiFile.getTrack (t); track->getNumEvents() > 0)
            latest = juce::jmax (latest, track->getEventTime (track->getNumEvents() - 1));
    return latest;
}

int chordsEnd (const ChordFit::ChordData& data)
{
    return data.chords.empty() ? 0 : data.chords.back().startTick + data.chords.back().lengthTicks;
}

void extendLastChordTo (ChordFit::ChordData& data, int endTick)
{
    if (data.chords.empty())
        return;
    auto& last = data.chords.back();
    if (last.startTick + last.lengthTicks < endTick)
        last.lengthTicks = endTick - last.startTick;
}

juce::String namesOf (const ChordFit::ChordData& data)
{
    juce::String names;
    for (const auto& chord : data.chords)
        names << sharpNames[((chord.rootPitch % 12) + 12) % 12] << chord.name << " ";
    return names.trim();
}
} // namespace

ChordFitInputs::ChordReference ChordFitInputs::chordsOf (const juce::MidiFile& midiFile)
{
    ChordReference reference;
    const auto ticksPerQuarter = (int) midiFile.getTimeFormat();
    if (ticksPerQuarter <= 0)
        return reference;

    reference.read = true;
    auto& data = reference.data;
    data.ticksPerQuarter = ticksPerQuarter;
    data.ticksPerBar = 4 * ticksPerQuarter;

    const auto input = notesForDetection (midiFile, ticksPerQuarter);
    if (! input.notes.empty())
        for (const auto& segment : MidiAlgorithms::ChordDetector::detect (input.notes, ticksPerQuarter, input.lastNoteEnd))
            data.chords.push_back (chordOf (segment));

    data.totalLengthTicks = juce::jmax (chordsEnd (data), (int) latestLastEvent (midiFile));
    completeLastBar (data);

    reference.chordNames = namesOf (data);
    reference.ticksPerQuarter = ticksPerQuarter;
    reference.ok = ! data.chords.empty();
    if (reference.ok)
        reference.sequence = noteEventsOf (midiFile);
    return reference;
}

ChordFitInputs::ChordReference ChordFitInputs::readChordFile (const juce::File& file)
{
    juce::MidiFile midiFile;
    if (MidiFileImport::readTicks (file, midiFile).isNotEmpty())
        return {};
    return chordsOf (midiFile);
}

ChordFitInputs::Melody ChordFitInputs::readMelodyFile (const juce::File& file)
{
    Melody melody;
    juce::MidiFile midiFile;
    if (MidiFileImport::readTicks (file, midiFile).isNotEmpty())
        return melody;

    melody.ok = true;
    melody.ticksPerQuarter = (int) midiFile.getTimeFormat();
    melody.sequence = noteEventsOf (midiFile);
    return melody;
}

juce::MidiMessageSequence ChordFitInputs::noteEventsOf (const juce::MidiFile& midiFile)
{
    juce::MidiMessageSequence notes;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (holder->message.isNoteOnOrOff())
                notes.addEvent (holder->message);
    notes.updateMatchedPairs();
    return notes;
}

void ChordFitInputs::completeLastBar (ChordFit::ChordData& data)
{
    if (data.totalLengthTicks <= 0 || data.ticksPerBar <= 0 || data.totalLengthTicks % data.ticksPerBar == 0)
        return;

    const auto gap = data.ticksPerBar - data.totalLengthTicks % data.ticksPerBar;
    if (gap > juce::roundToInt (data.ticksPerBar / 4.0))
        return;

    data.totalLengthTicks += gap;
    extendLastChordTo (data, data.totalLengthTicks);
}

void ChordFitInputs::stretchTo (ChordFit::ChordData& data, double lengthTicks)
{
    if (! (lengthTicks > 0.0))
        return;
    data.totalLengthTicks = juce::roundToInt (lengthTicks);
    extendLastChordTo (data, data.totalLengthTicks);
}

juce::MidiMessageSequence ChordFitInputs::ticksFromSamples (const juce::MidiBuffer& midi, double sampleRate, double tempo)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    const auto bpm = tempo > 0.0 ? tempo : fallbackTempo;
    const auto samplesPerTick = 60.0 * rate / (bpm * recordingTicksPerQuarter);

    juce::MidiMessageSequence sequence;
    for (const auto metadata : midi)
    {
        // A buffer's message carries its sample position as its time stamp.
        auto message = metadata.getMessage();
        message.setTimeStamp (metadata.samplePosition / samplesPerTick);
        sequence.addEvent (message);
    }
    sequence.updateMatchedPairs();
    return sequence;
}

juce::MidiFile ChordFitInputs::recordingAsFile (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthTicks)
{
    auto track = ticksFromSamples (midi, sampleRate, tempo);
    if (lengthTicks > 0.0)
        track.addEvent (juce::MidiMessage::endOfTrack(), lengthTicks);
    track.updateMatchedPairs();
    return asFile (track, recordingTicksPerQuarter);
}

juce::String ChordFitInputs::barsText (double lengthTicks, int ticksPerQuarter)
{
    if (ticksPerQuarter <= 0)
        return "0.0";
    return juce::String (lengthTicks / (ticksPerQuarter * 4.0), 1);
}

juce::MidiFile ChordFitInputs::asFile (const juce::MidiMessageSequence& sequence, int ticksPerQuarter)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (juce::jmax (1, ticksPerQuarter));
    file.addTrack (sequence);
    return file;
}

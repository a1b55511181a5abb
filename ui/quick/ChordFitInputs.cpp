/*
 * Converts MIDI files and recorded buffers into tick-based sequences and chord references. A chord
 * file is read, checked for length, reduced to its pitched notes, run through the chord detector
 * and then closed to a bar line if it ends just short of one. A recording takes another path: its
 * sample positions become ticks and the result is wrapped as a one-track file. The functions share
 * no state; each works on its arguments alone.
 */
#include "ui/quick/ChordFitInputs.h"

#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiPattern.h"
#include "ui/views/ClipLengthLimit.h"
#include "ui/views/MidiFileImport.h"

#include <cmath>

namespace
{
// Compared with JUCE's channel numbers, which count from 1.
constexpr int drumChannel = 10;
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;

const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

struct DetectionInput
{
    std::vector<MidiAlgorithms::NoteEvent> notes;
    juce::int64 lastNoteEnd = 0;
};

/** A time stamp of a file within the longest clip, as a whole tick. */
int tickOf (double timeStamp) noexcept
{
    // The cast is defined only for values that fit an int, so chordsOf must refuse overlong files
    // before this is called.
    return (int) std::trunc (timeStamp);
}

/** The notes of every track outside the drum channel, with their lengths from their note-offs.
    The file lies within the longest clip, so each tick fits an int; an end is summed in 64 bits. */
DetectionInput notesForDetection (const juce::MidiFile& midiFile, int ticksPerQuarter)
{
    DetectionInput input;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        // Matching note-offs changes the sequence, so it is done on a copy of the file's track.
        // Each track is matched alone, so equal pitches on two tracks cannot end each other's
        // notes.
        juce::MidiMessageSequence track (*midiFile.getTrack (t));
        track.updateMatchedPairs();
        for (const auto* holder : track)
        {
            const auto& message = holder->message;
            if (! message.isNoteOn() || message.getChannel() == drumChannel)
                continue;

            MidiAlgorithms::NoteEvent note;
            note.pitch = message.getNoteNumber();
            note.startTick = tickOf (message.getTimeStamp());
            // A note without a note-off is taken to last a quarter note.
            note.durationTicks = holder->noteOffObject != nullptr ? tickOf (holder->noteOffObject->message.getTimeStamp()) - note.startTick
                                                                  : ticksPerQuarter;
            note.velocity = message.getVelocity();
            // The detector's notes count channels from 0, JUCE's messages from 1.
            note.channel = message.getChannel() - 1;
            input.notes.push_back (note);
            input.lastNoteEnd = juce::jmax (input.lastNoteEnd, (juce::int64) note.startTick + note.durationTicks);
        }
    }
    return input;
}

ChordFit::ChordInfo chordOf (const MidiAlgorithms::ChordSegment& segment)
{
    ChordFit::ChordInfo chord;
    // Stands only if no note of the segment has the root's pitch class. With root 0 and notes 52,
    // 55 and 60, the loop stops at 60; without the 60 the root stays 48.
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

juce::int64 chordsEnd (const ChordFit::ChordData& data)
{
    // Takes the last chord as the latest, which relies on the chords being in time order.
    return data.chords.empty() ? 0 : (juce::int64) data.chords.back().startTick + data.chords.back().lengthTicks;
}

void extendLastChordTo (ChordFit::ChordData& data, int endTick)
{
    if (data.chords.empty())
        return;
    auto& last = data.chords.back();
    // Only lengthens: a chord that already reaches the end or passes it keeps its length.
    if ((juce::int64) last.startTick + last.lengthTicks < endTick)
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

ChordFitInputs::ChordReference ChordFitInputs::chordsOf (const juce::MidiFile& midiFile, double tempo)
{
    ChordReference reference;
    const auto ticksPerQuarter = (int) midiFile.getTimeFormat();
    // JUCE gives a negative time format for SMPTE timing, which has no ticks per quarter note;
    // such a file returns with `ok` and `read` both false.
    if (ticksPerQuarter <= 0)
        return reference;

    // The end is kept as a double until the length check has passed, because it may be too large
    // for an int.
    const auto lastEvent = MidiFileImport::lastEventTick (midiFile);
    if (ClipLengthLimit::fileExceeds (lastEvent, ticksPerQuarter, tempo))
    {
        reference.tooLong = ClipLengthLimit::tooLongProblem (tempo);
        return reference;
    }

    // Set after both refusals, so a file that is too long reports `tooLong` while `read` stays
    // false.
    reference.read = true;
    auto& data = reference.data;
    data.ticksPerQuarter = ticksPerQuarter;
    data.ticksPerBar = 4 * ticksPerQuarter;

    // Within the longest clip a tick count stays far below 2^31 (4096 bars at 32767 ticks per
    // quarter note), a note left sounding a quarter note past the last event included.
    const auto input = notesForDetection (midiFile, ticksPerQuarter);
    if (! input.notes.empty())
        for (const auto& segment : MidiAlgorithms::ChordDetector::detect (input.notes, ticksPerQuarter, (int) input.lastNoteEnd))
            data.chords.push_back (chordOf (segment));

    // Events after the last chord count towards the length, so the reference repeats after the
    // file's trailing silence and not at the end of its last chord.
    data.totalLengthTicks = (int) juce::jmax (chordsEnd (data), (juce::int64) tickOf (lastEvent));
    completeLastBar (data);

    reference.chordNames = namesOf (data);
    reference.ticksPerQuarter = ticksPerQuarter;
    reference.ok = ! data.chords.empty();
    if (reference.ok)
        reference.sequence = noteEventsOf (midiFile);
    return reference;
}

ChordFitInputs::ChordReference ChordFitInputs::readChordFile (const juce::File& file, double tempo)
{
    juce::MidiFile midiFile;
    // A non-empty text from the reader counts as failure and gives an empty reference, without a
    // `tooLong` sentence.
    if (MidiFileImport::readTicks (file, midiFile).isNotEmpty())
        return {};
    return chordsOf (midiFile, tempo);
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
    // addEvent inserts by time stamp, so the tracks merge into one time-ordered sequence. The
    // links are made afterwards, once all events are in place.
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

    // At 1920 ticks per bar, a length of 7300 leaves a gap of 380, within the limit of 480, and
    // becomes 7680. A length of 7000 leaves 680 and stays as it is.
    const auto gap = data.ticksPerBar - data.totalLengthTicks % data.ticksPerBar;
    if (gap > juce::roundToInt (data.ticksPerBar / 4.0))
        return;

    data.totalLengthTicks += gap;
    extendLastChordTo (data, data.totalLengthTicks);
}

void ChordFitInputs::stretchTo (ChordFit::ChordData& data, double lengthTicks)
{
    // Written as a negation so that NaN is turned away as well. A shorter length is accepted: it
    // cuts the total but leaves the last chord's own length alone.
    if (! (lengthTicks > 0.0))
        return;
    data.totalLengthTicks = juce::roundToInt (lengthTicks);
    extendLastChordTo (data, data.totalLengthTicks);
}

juce::MidiMessageSequence ChordFitInputs::ticksFromSamples (const juce::MidiBuffer& midi, double sampleRate, double tempo)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    const auto bpm = tempo > 0.0 ? tempo : fallbackTempo;
    // At 44100 Hz and 120 BPM a tick is 45.9375 samples, so sample 22050 becomes tick 480.
    const auto samplesPerTick = 60.0 * rate / (bpm * recordingTicksPerQuarter);

    juce::MidiMessageSequence sequence;
    for (const auto metadata : midi)
    {
        // A buffer's message carries its sample position as its time stamp.
        auto message = metadata.getMessage();
        // The division is in doubles, so ticks keep their fraction here; they are not rounded to
        // the grid.
        message.setTimeStamp (metadata.samplePosition / samplesPerTick);
        sequence.addEvent (message);
    }
    sequence.updateMatchedPairs();
    return sequence;
}

juce::MidiFile ChordFitInputs::recordingAsFile (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthTicks)
{
    auto track = ticksFromSamples (midi, sampleRate, tempo);
    // Without this event, silence after the last note would be missing from the file's length.
    if (lengthTicks > 0.0)
        track.addEvent (juce::MidiMessage::endOfTrack(), lengthTicks);
    track.updateMatchedPairs();
    return asFile (track, recordingTicksPerQuarter);
}

juce::String ChordFitInputs::barsText (double lengthTicks, int ticksPerQuarter)
{
    if (ticksPerQuarter <= 0)
        return "0.0";
    // At 480 ticks per quarter note, 7680 ticks give "4.0".
    return juce::String (lengthTicks / (ticksPerQuarter * 4.0), 1);
}

juce::MidiFile ChordFitInputs::asFile (const juce::MidiMessageSequence& sequence, int ticksPerQuarter)
{
    juce::MidiFile file;
    // Keeps the resolution at 1 or more, since a file with 0 ticks per quarter note has no usable
    // timing.
    file.setTicksPerQuarterNote (juce::jmax (1, ticksPerQuarter));
    file.addTrack (sequence);
    return file;
}

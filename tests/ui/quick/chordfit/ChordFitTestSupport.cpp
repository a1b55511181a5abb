/*
 * Builds the inputs for chord-fit tests, both in memory and as MIDI files under the test home.
 * Chord references and single-note sequences are assembled directly, while the good files are
 * written by writeMidiFile from a generated note list, so a test can ask for the same list again
 * and compare. The unusable files each break at a different point, from unreadable bytes to a
 * well-formed file without notes.
 */
#include "ChordFitTestSupport.h"

#include "helpers/TestHome.h"

namespace orvantis::test::chordfit
{
ChordFit::ChordData reference (const std::vector<TestChord>& chords, int ticksPerQuarter, int totalLengthTicks)
{
    ChordFit::ChordData data;
    data.ticksPerQuarter = ticksPerQuarter;
    // Bars count as four quarters: 480 ticks per quarter give 1920, which is also TestChord's
    // default length.
    data.ticksPerBar = 4 * ticksPerQuarter;
    int end = 0;
    for (const auto& c : chords)
    {
        ChordFit::ChordInfo info;
        info.rootPitch = c.root;
        info.notes = c.notes;
        info.startTick = c.startTick;
        info.lengthTicks = c.lengthTicks;
        data.chords.push_back (info);
        // Keeps the furthest end rather than the last chord's, so chords may overlap or come
        // unsorted. Without chords it stays 0.
        end = juce::jmax (end, c.startTick + c.lengthTicks);
    }
    // Any negative total asks for the furthest chord end; an explicit 0 is kept as 0.
    data.totalLengthTicks = totalLengthTicks >= 0 ? totalLengthTicks : end;
    return data;
}

juce::MidiMessageSequence melodyNote (int pitch, double tick, double length)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), tick);
    if (length > 0.0)
        sequence.addEvent (juce::MidiMessage::noteOff (1, pitch), tick + length);
    // Adding events does not link them; this ties the note-on to its note-off.
    sequence.updateMatchedPairs();
    return sequence;
}

std::vector<int> noteOnPitches (const juce::MidiMessageSequence& sequence)
{
    std::vector<int> pitches;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
            pitches.push_back (holder->message.getNoteNumber());
    return pitches;
}

juce::File writeChordFile (const juce::String& name, int ticksPerQuarter)
{
    const auto file = home().getChildFile (name);
    writeMidiFile (file, fourBarChordProgression(), 120.0, ticksPerQuarter);
    return file;
}

std::vector<FixtureNote> eighthNoteMelody (int bars)
{
    const int line[] = { 72, 74, 76, 77, 79, 77, 76, 74 };
    std::vector<FixtureNote> notes;
    // Odd bars sit a semitone higher, so bar 0 starts on 72 and bar 1 on 73.
    for (int bar = 0; bar < bars; ++bar)
        for (int i = 0; i < 8; ++i)
            notes.push_back ({ line[i] + (bar % 2), bar * 4.0 + i * 0.5, 0.45, 100 });
    return notes;
}

juce::File writeMelodyFile (const juce::String& name, int bars, int ticksPerQuarter)
{
    const auto file = home().getChildFile (name);
    writeMidiFile (file, eighthNoteMelody (bars), 120.0, ticksPerQuarter);
    return file;
}

std::vector<juce::File> badMidiFiles()
{
    std::vector<juce::File> files;

    const auto broken = home().getChildFile ("broken.mid");
    broken.replaceWithText ("MThd this is not a MIDI file at all");
    files.push_back (broken);

    const auto empty = home().getChildFile ("empty.mid");
    empty.replaceWithText ({});
    files.push_back (empty);

    const auto timecode = home().getChildFile ("timecode.mid");
    {
        juce::MidiFile midi;
        midi.addTrack (makeSequence (fourBarChordProgression()));
        setTimecodeFormat (midi);
        // FileOutputStream appends to an existing file, so one left by an earlier call has to go
        // first.
        timecode.deleteFile();
        juce::FileOutputStream out (timecode);
        midi.writeTo (out);
    }
    files.push_back (timecode);

    const auto noNotes = home().getChildFile ("no-notes.mid");
    {
        // The end marker at 1920 gives the track a bar of length at 480 ticks per quarter, though
        // it holds no note.
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0.0);
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.addEvent (juce::MidiMessage::endOfTrack(), 1920.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        noNotes.deleteFile();
        juce::FileOutputStream out (noNotes);
        midi.writeTo (out);
    }
    files.push_back (noNotes);
    return files;
}
} // namespace orvantis::test::chordfit

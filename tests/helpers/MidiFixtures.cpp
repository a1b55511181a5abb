/*
 * Turns short note lists into the MIDI forms tests need: sample-timed buffers, tick-timed
 * sequences and files. makeBuffer() and makeSequence() share the beat-based FixtureNote and differ
 * in the time unit, and writeMidiFile() builds its note track with makeSequence(). The remaining
 * helpers supply ready-made phrases and count note-ons.
 */
#include "helpers/MidiFixtures.h"

namespace orvantis::test
{
juce::MidiBuffer makeBuffer (const std::vector<FixtureNote>& notes, double tempo, double sampleRate)
{
    const auto samplesPerBeat = sampleRate * 60.0 / tempo;
    juce::MidiMessageSequence sequence;

    for (const auto& n : notes)
    {
        const auto on = juce::roundToInt (n.startBeats * samplesPerBeat);
        // The end is rounded from its absolute beat, not from a rounded length, so a note ending
        // on beat 1 and one starting there share sample 22050 at the defaults.
        const auto off = juce::roundToInt ((n.startBeats + n.lengthBeats) * samplesPerBeat);
        sequence.addEvent (juce::MidiMessage::noteOn (n.channel, n.pitch, (juce::uint8) n.velocity), on);
        sequence.addEvent (juce::MidiMessage::noteOff (n.channel, n.pitch), off);
    }

    // Events at equal times keep the order they were added in. For a repeated pitch, list the
    // earlier note first, so its note-off comes before the next note-on.
    sequence.sort();
    juce::MidiBuffer buffer;

    for (const auto* holder : sequence)
        buffer.addEvent (holder->message, (int) holder->message.getTimeStamp());

    return buffer;
}

juce::MidiMessageSequence makeSequence (const std::vector<FixtureNote>& notes, int ticksPerQuarter)
{
    juce::MidiMessageSequence sequence;

    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (n.channel, n.pitch, (juce::uint8) n.velocity), n.startBeats * ticksPerQuarter);
        sequence.addEvent (juce::MidiMessage::noteOff (n.channel, n.pitch), (n.startBeats + n.lengthBeats) * ticksPerQuarter);
    }

    sequence.sort();
    // Links each note-on to its note-off, which adding the events doesn't do.
    sequence.updateMatchedPairs();
    return sequence;
}

void setTimecodeFormat (juce::MidiFile& midi)
{
    // As a signed 16-bit number this is negative, which marks a timecode division instead of ticks
    // per quarter.
    midi.setTicksPerQuarterNote ((juce::int16) 0xe728); // -25 frames per second, 40 subframes
}

bool writeMidiFile (const juce::File& file, const std::vector<FixtureNote>& notes, double tempo, int ticksPerQuarter)
{
    juce::MidiMessageSequence tempoTrack;
    // The tempo event holds microseconds per quarter note: 120 BPM gives 500000.
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / tempo)), 0);
    tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (tempoTrack);
    // The notes are track 1 of the file, after the tempo events in track 0.
    midi.addTrack (makeSequence (notes, ticksPerQuarter));

    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out) && (out.flush(), out.getStatus().wasOk());
}

juce::MidiFile readMidiFile (const juce::File& file)
{
    juce::MidiFile midi;
    juce::FileInputStream in (file);

    if (! in.openedOk() || ! midi.readFrom (in))
        return {};

    return midi;
}

std::vector<FixtureNote> fourBarChordProgression()
{
    const int chords[4][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 } };
    std::vector<FixtureNote> notes;

    // Chords start at beats 0, 4, 8 and 12 and each lasts until the next. Pitch 60 is struck again
    // in bars 2 and 3; going bar by bar adds its note-off before the new note-on.
    for (int bar = 0; bar < 4; ++bar)
        for (auto pitch : chords[bar])
            notes.push_back ({ pitch, bar * 4.0, 4.0, 90, 1 });

    return notes;
}

int countNoteOns (const juce::MidiBuffer& buffer)
{
    int count = 0;
    for (const auto metadata : buffer)
        if (metadata.getMessage().isNoteOn())
            ++count;
    return count;
}

int countNoteOns (const juce::MidiMessageSequence& sequence)
{
    int count = 0;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
            ++count;
    return count;
}
juce::MidiBuffer fourQuarterNotes (double tempo, double rate)
{
    juce::MidiBuffer midi;
    const double beat = rate * 60.0 / tempo;
    const int pitches[] = { 60, 62, 64, 65 };
    for (int i = 0; i < 4; ++i)
    {
        // At the defaults a beat is 22050 samples: the notes start at 0, 22050, 44100 and 66150,
        // and the last ends at 77175, before the bar's end at 88200.
        midi.addEvent (juce::MidiMessage::noteOn (1, pitches[i], (juce::uint8) 100), (int) std::llround (i * beat));
        midi.addEvent (juce::MidiMessage::noteOff (1, pitches[i]), (int) std::llround ((i + 0.5) * beat));
    }
    return midi;
}
juce::MidiBuffer noteAt (int note, int position, int length)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
    midi.addEvent (juce::MidiMessage::noteOff (1, note), position + length);
    return midi;
}
} // namespace orvantis::test

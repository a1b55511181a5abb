/*
 * Writes a fixed chord phrase as a format-1 MIDI file, with tempo and metre in the first track and
 * the notes in the second.
 */
#include "BenchmarkPhrases.h"

namespace orvantis::benchmarks
{
juce::File writeEightBarChordPhrase (const juce::File& folder)
{
    const int chords[8][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 },
                               { 48, 60, 64, 67 }, { 40, 55, 59, 64 }, { 41, 53, 57, 60 }, { 43, 50, 55, 59 } };

    juce::MidiMessageSequence tempo, notes;
    // 500000 microseconds per quarter note is 120 BPM.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);

    for (int bar = 0; bar < 8; ++bar)
        for (auto pitch : chords[bar])
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), bar * 1920);
            // Ending 20 ticks before the next bar (1920 ticks) keeps a pitch that two chords
            // share, such as 60 in the first two, from overlapping itself.
            notes.addEvent (juce::MidiMessage::noteOff (1, pitch), bar * 1920 + 1900);
        }

    notes.sort();
    notes.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempo);
    midi.addTrack (notes);

    auto file = folder.getChildFile ("orvantis_input_bench.mid");
    // The output stream appends to an existing file, so the old one goes first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}
} // namespace orvantis::benchmarks

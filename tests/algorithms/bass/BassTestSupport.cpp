/*
 * Builds chord lists and notes for the bass tests and reads written MIDI files back in forms that
 * are easy to compare.
 */
#include "BassTestSupport.h"

#include "algorithms/MidiConverter.h"
#include "helpers/TestHome.h"

namespace orvantis::test::bass
{
// Roots count up from 0 in the order of the spans, so a test can tell from its root which chord it
// got back.
juce::var makeChords (std::initializer_list<std::pair<double, double>> spans)
{
    juce::Array<juce::var> chords;
    int root = 0;

    for (const auto& span : spans)
        chords.add (makeParams ({ { "root", root++ }, { "type", "Major" }, { "startTime", span.first }, { "endTime", span.second } }));

    return juce::var (chords);
}

std::vector<MidiAlgorithms::NoteEvent> notesOfTrack (const juce::File& file, int track)
{
    const auto midi = readMidiFile (file);
    const auto* sequence = midi.getTrack (track);

    // A missing track gives an empty list, so a test sees a wrong note count instead of a crash.
    if (sequence == nullptr)
        return {};

    return MidiAlgorithms::MidiConverter::fromJuce (*sequence, midi.getTimeFormat()).notes;
}

int timeFormatOf (const juce::File& file)
{
    return readMidiFile (file).getTimeFormat();
}

// Lists each event as its time and raw bytes under a heading per track, so equal lists mean equal
// tracks, events and order.
juce::StringArray eventsOf (const juce::File& file)
{
    const auto midi = readMidiFile (file);
    juce::StringArray lines;

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        lines.add ("track " + juce::String (t));

        for (const auto* holder : *midi.getTrack (t))
            lines.add (juce::String (holder->message.getTimeStamp()) + " "
                       + juce::String::toHexString (holder->message.getRawData(), holder->message.getRawDataSize()));
    }

    return lines;
}

juce::File chordProgressionInput (const juce::String& name)
{
    return writeInput (fourBarChordProgression(), name);
}

MidiAlgorithms::NoteEvent note (int pitch, int start, int duration, int velocity, int channel)
{
    return { pitch, start, duration, velocity, channel };
}
} // namespace orvantis::test::bass

// The phrasing pass of Chord2MelodyAlgorithm: a result file rewritten in breathing phrases.
#include "algorithms/harmony/Chord2MelodyAlgorithm.h"

#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiConverter.h"

#include <algorithm>
#include <map>
#include <optional>

namespace
{
struct PhrasingPreset
{
    int notesPerPhrase;
    int gapTicks;
    double lengthFactor;
};

std::optional<PhrasingPreset> presetFor (const juce::String& phrasing)
{
    // The factors are single-precision constants widened, as the presets have always sounded.
    if (phrasing == "Tight")
        return PhrasingPreset { 5, 120, (double) 0.88f };
    if (phrasing == "Natural")
        return PhrasingPreset { 4, 240, (double) 0.75f };
    if (phrasing == "Loose")
        return PhrasingPreset { 3, 360, (double) 0.6f };
    return std::nullopt;
}

/** One note of a track as the pass collects it. */
struct NotePair
{
    double start = 0.0;
    double end = 0.0;
    int noteNumber = 0;
    int channel = 1; ///< 1 to 16
    juce::uint8 velocity = 0;
};

/** The notes of a track, each note-on paired with the first later note-off of its key (a quarter
    note when none follows), and the events that are no notes. */
void splitTrack (const juce::MidiMessageSequence& track, int tpq, std::vector<NotePair>& notes, std::vector<juce::MidiMessage>& others)
{
    std::map<int, std::vector<size_t>> open; // by channel * 128 + note number, oldest first

    for (const auto* holder : track)
    {
        const auto& message = holder->message;

        if (message.isNoteOn())
        {
            open[message.getChannel() * 128 + message.getNoteNumber()].push_back (notes.size());
            notes.push_back ({ message.getTimeStamp(), message.getTimeStamp() + tpq, message.getNoteNumber(),
                               message.getChannel(), message.getVelocity() });
        }
        else if (message.isNoteOff())
        {
            auto& waiting = open[message.getChannel() * 128 + message.getNoteNumber()];

            if (! waiting.empty())
            {
                notes[waiting.front()].end = message.getTimeStamp();
                waiting.erase (waiting.begin());
            }
        }
        else if (! message.isEndOfTrackMetaEvent())
        {
            others.push_back (message); // the end of the track is placed anew once the notes moved
        }
    }
}

juce::MidiMessageSequence phrased (const juce::MidiMessageSequence& track, int tpq, const PhrasingPreset& preset)
{
    std::vector<NotePair> notes;
    std::vector<juce::MidiMessage> others;
    splitTrack (track, tpq, notes, others);

    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });

    juce::MidiMessageSequence result;
    double shift = 0.0;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const auto endsPhrase = (i + 1) % (size_t) preset.notesPerPhrase == 0;
        const auto factor = endsPhrase ? preset.lengthFactor * 0.7 : preset.lengthFactor;
        const auto start = note.start + shift;
        const auto length = std::max (30.0, (note.end - note.start) * factor);

        result.addEvent (juce::MidiMessage::noteOn (note.channel, note.noteNumber, note.velocity).withTimeStamp (start));
        result.addEvent (juce::MidiMessage::noteOff (note.channel, note.noteNumber, (juce::uint8) 0).withTimeStamp (start + length));

        if (endsPhrase)
            shift += preset.gapTicks;
    }

    for (const auto& message : others)
        result.addEvent (message);

    result.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (std::max (result.getEndTime(), track.getEndTime())));
    return result;
}

bool isDrumTrack (const juce::MidiMessageSequence& track, int tpq)
{
    return MidiAlgorithms::MidiConverter::fromJuce (track, tpq).hasDrums;
}
} // namespace

juce::MidiMessageSequence Chord2MelodyAlgorithm::applyPhrasing (const juce::MidiMessageSequence& track,
                                                                int ticksPerQuarter,
                                                                const juce::String& phrasing)
{
    if (const auto preset = presetFor (phrasing))
        return phrased (track, ticksPerQuarter, *preset);

    return track;
}

void Chord2MelodyAlgorithm::applyPhrasing (const juce::File& midiFile, const juce::String& phrasing)
{
    const auto preset = presetFor (phrasing);

    if (! preset)
        return;

    const auto input = AlgorithmFileIO::read (midiFile);

    if (! input.wasRead())
        return;

    auto output = AlgorithmFileIO::makeOutput (input);

    for (int i = 0; i < input.midi.getNumTracks(); ++i)
    {
        const auto* track = input.midi.getTrack (i);

        if (track == nullptr || track->getNumEvents() == 0)
            output.addTrack (juce::MidiMessageSequence());
        else if (isDrumTrack (*track, input.ticksPerQuarter))
            output.addTrack (*track); // copied from the input untouched, and stays so
        else
            output.addTrack (phrased (*track, input.ticksPerQuarter, *preset));
    }

    // The phrased result replaces the file only when whole: a failed write keeps the unphrased
    // result rather than losing it.
    AlgorithmFileIO::write (output, midiFile, "Failed to write output file");
}

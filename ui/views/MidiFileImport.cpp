/*
 * Turns a MIDI file on disk into a buffer of note events placed in samples, or into a sentence
 * saying why it can't be used. The full read parses the file in ticks first, then converts ticks
 * to samples, and last counts the notes, since a file without any is refused too. The conversion
 * relies on a positive tick format, which the parsing step has checked by then.
 */
#include "ui/views/MidiFileImport.h"

#include "algorithms/toolkit/MidiBufferAppender.h"
#include "algorithms/toolkit/MidiByteRules.h"
#include "core/engines/TimingLimits.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;

// Drops the fraction and clamps before the cast, because converting a double beyond the int range
// is undefined. A negative time lands on 0.
int toSamplePosition (double samples) noexcept
{
    constexpr auto largest = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (0.0, largest, std::trunc (samples));
}

MidiFileImport::Result refused (const juce::String& problem)
{
    MidiFileImport::Result result;
    result.problem = problem;
    return result;
}
} // namespace

double MidiFileImport::lastEventTick (const juce::MidiFile& midiFile)
{
    // Events in a track are in time order, so its last one is enough.
    double latest = 0.0;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        if (const auto* track = midiFile.getTrack (t); track != nullptr && track->getNumEvents() > 0)
            latest = juce::jmax (latest, track->getEventTime (track->getNumEvents() - 1));
    return latest;
}

bool MidiFileImport::hasMidiFileName (const juce::String& name)
{
    return name.endsWithIgnoreCase (".mid") || name.endsWithIgnoreCase (".midi");
}

juce::MidiBuffer MidiFileImport::toSampleBuffer (const juce::MidiFile& midiFile, double tempo, double sampleRate)
{
    const auto ppq = (int) midiFile.getTimeFormat();
    juce::MidiBuffer midi;
    if (ppq <= 0)
        return midi;

    // At 120 BPM, 44100 Hz and 480 ticks per quarter note this is 0.5 * 44100 / 480 = 45.9375, so
    // tick 480 lands on sample 22050.
    const auto samplesPerTick =
        60.0 / TimingLimits::tempoOr (tempo, fallbackTempo) * TimingLimits::sampleRateOr (sampleRate, fallbackSampleRate) / ppq;

    // Collected first and ordered once, then appended: adding them one by one in file order
    // would search the buffer for every event.
    struct Event
    {
        int position;
        juce::MidiMessage message;
    };
    std::vector<Event> events;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
        {
            const auto& message = holder->message;
            if (MidiByteRules::isWellFormedNote (message.getRawData(), message.getRawDataSize()))
                events.push_back ({ toSamplePosition (message.getTimeStamp() * samplesPerTick), message });
        }

    // The sort must be stable: events on the same sample keep their file order, so a note-off and
    // a note-on of one pitch don't swap.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.position < b.position; });
    midi.ensureSize (events.size() * 12);
    MidiBufferAppender out (midi, 0);
    for (const auto& event : events)
        out.add (event.message, event.position);
    return midi;
}

juce::String MidiFileImport::readTicks (const juce::File& file, juce::MidiFile& midiFile)
{
    midiFile.clear();
    if (! file.existsAsFile())
        return "The file could not be found.";

    if (file.getSize() == 0)
        return "The file is empty.";

    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return "The file could not be opened.";

        // With false, no note-offs are invented for notes left open; users of the buffer must cope
        // with those.
        if (! midiFile.readFrom (in, false))
            return "The file is not a standard MIDI file.";
    }

    if ((int) midiFile.getTimeFormat() <= 0)
        return "The file is timed in SMPTE frames rather than beats, so it has no place on the bar grid.";

    return {};
}

MidiFileImport::Result MidiFileImport::read (const juce::File& file, double tempo, double sampleRate)
{
    juce::MidiFile midiFile;
    if (const auto problem = readTicks (file, midiFile); problem.isNotEmpty())
        return refused (problem);

    const auto ppq = (int) midiFile.getTimeFormat();
    Result result;
    result.midi = toSampleBuffer (midiFile, tempo, sampleRate);
    result.ticksPerQuarterNote = ppq;
    // This stays in ticks and counts events of every kind, so it can lie after the last note.
    result.lastEventTick = lastEventTick (midiFile);

    for (const auto metadata : result.midi)
        if (metadata.getMessage().isNoteOn())
            ++result.numNotes;

    if (result.numNotes == 0)
        return refused ("The file holds no notes.");

    result.ok = true;
    return result;
}

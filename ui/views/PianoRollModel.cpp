/*
 * Turns a sample-timed MIDI clip into a list of notes in seconds and cuts the loop region back out
 * of that list as MIDI. setClip settles the rate and tempo first, because reading the notes,
 * cutting the length and fitting the loop depend on them. The selection, the hidden notes and the
 * undo step are all indices into the note list: a hidden note keeps its place in the list, and the
 * three sets are emptied when the list is read anew.
 */
#include "ui/views/PianoRollModel.h"

#include "algorithms/toolkit/MidiBufferAppender.h"
#include "algorithms/toolkit/MidiByteRules.h"
#include "core/engines/TimingLimits.h"
#include "settings/OVLogger.h"
#include "ui/views/ClipLengthLimit.h"
#include "ui/views/OpenNoteQueues.h"

#include <cmath>

namespace
{
constexpr double openNoteSeconds = 0.25;
constexpr double defaultLoopSeconds = 4.0;
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;

// Truncates toward zero, so 0.5 s at 44100 Hz is 22050 and -2.2 samples become -2. The limits come
// before the cast because converting a double outside the range of int is undefined.
int truncatedSamples (double seconds, double rate)
{
    return (int) juce::jlimit (-2147483648.0, 2147483647.0, std::trunc (seconds * rate));
}
} // namespace

void PianoRollModel::addListener (Listener* listener)
{
    // The list keeps plain pointers and owns nothing, so a listener must be removed before it is
    // destroyed.
    listeners.add (listener);
}

void PianoRollModel::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void PianoRollModel::changed()
{
    listeners.call ([] (Listener& l) { l.pianoRollModelChanged(); });
}

//==============================================================================
void PianoRollModel::setClip (const juce::MidiBuffer& newMidi, double newSampleRate, double newLengthSeconds, double newTempo,
                              bool recording)
{
    if (&newMidi != &midi)
        midi = newMidi;

    // A rate of 0 would turn every time into infinity; callers mean the usual rate then. A rate
    // or tempo beyond belief (a hand-edited entry) is corrupt and takes the same fallback.
    sampleRate = TimingLimits::sampleRateOr (newSampleRate, fallbackSampleRate);
    tempo = TimingLimits::tempoOr (newTempo, fallbackTempo);
    givenLengthSeconds = newLengthSeconds;

    // These hold indices into the old note list and would point at other notes after the re-read.
    selected.clear();
    deleted.clear();
    lastDeletion.clear();

    // For a clip with events this sets lengthSeconds from the last one; a positive given length
    // then replaces it, so the order matters.
    readNotes (recording);

    if (newLengthSeconds > 0.0)
        lengthSeconds = newLengthSeconds;

    // Must follow the choice of length and precede fitLoop, which takes the cut length as the
    // loop's end.
    cutToLongestClip (recording);

    if (! recording)
        fitLoop();

    changed();
}

void PianoRollModel::readNotes (bool recording)
{
    notes.clearQuick();
    usedPitches.clearQuick();

    if (midi.isEmpty())
        return;

    OpenNoteQueues open;
    OpenNoteQueues::OpenNote started;
    int latestSample = 0;
    // A note usually takes two events, hence half the count; this is only a capacity, and the
    // array still grows if many notes stay open.
    notes.ensureStorageAllocated (midi.getNumEvents() / 2 + 1);

    for (const auto metadata : midi)
    {
        // Taken before the note filter, so a controller event after the last note still lengthens
        // the clip.
        latestSample = juce::jmax (latestSample, metadata.samplePosition);

        if (! MidiByteRules::isWellFormedNote (metadata.data, metadata.numBytes))
            continue;

        const auto status = metadata.data[0];
        const auto channel = (status & 0x0f) + 1;
        const auto pitch = (int) metadata.data[1];
        const auto velocity = (int) metadata.data[2];
        const auto time = metadata.samplePosition / sampleRate;

        // A note-on with velocity 0 fails this test and closes a note below, as MIDI running
        // status relies on.
        if ((status & 0xf0) == 0x90 && velocity > 0)
        {
            open.open (channel, pitch, time, velocity);
        }
        else if (open.closeOldest (channel, pitch, started))
        {
            // A note from sample 22050 to 44100 at 44100 Hz lasts 0.5 s. One that ends where it
            // starts is dropped, which keeps durations above 0. Notes are added as they end, so
            // index order is not start order.
            const auto duration = time - started.start;
            if (duration > 0.0)
                notes.add ({ pitch, channel, started.start, duration, started.velocity });
        }
    }

    open.forEachStillOpen (
        [this, recording] (const OpenNoteQueues::OpenNote& note)
        {
            // In a take 3.0 s long, a note open since 2.5 s gets 0.5 s; outside recording, or when
            // the given length does not reach past its start, it gets 0.25 s.
            const auto duration = (recording && givenLengthSeconds > note.start) ? givenLengthSeconds - note.start : openNoteSeconds;
            notes.add ({ note.pitch, note.channel, note.start, duration, note.velocity });
        });

    lengthSeconds = latestSample / sampleRate;

    // One flag per pitch lists each pitch once however many notes share it; the index needs
    // pitches of 0 to 127.
    bool used[128] {};
    for (const auto& note : notes)
        used[note.pitch] = true;
    for (int pitch = 127; pitch >= 0; --pitch)
        if (used[pitch])
            usedPitches.add (pitch);
}

juce::MidiBuffer PianoRollModel::getLoopRegionMidiData() const
{
    juce::MidiBuffer region;
    if (notes.isEmpty())
        return region;

    struct Event
    {
        int position;
        juce::MidiMessage message;
    };
    std::vector<Event> events;
    events.reserve ((size_t) notes.size() * 2);

    // The loop's length in samples is the latest position a note-off may take.
    const auto loopSamples = truncatedSamples (loopEnd - loopStart, sampleRate);

    for (int i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes.getReference (i);
        // The tolerance takes in a note that rounding put slightly early: with the loop at 1.0 s,
        // a start of 0.99995 s counts and 0.9998 s does not. A note starting exactly at the loop
        // end is left out, as is one that began earlier and still sounds.
        if (deleted.contains (i) || note.startTime < loopStart - 0.0001 || note.startTime >= loopEnd)
            continue;

        const auto channel = juce::jlimit (1, 16, note.channel);
        const auto pitch = note.pitch & 127;

        // A note that starts just before the loop start belongs to the loop: it starts at 0,
        // never before the buffer does.
        const auto on = juce::jmax (0, truncatedSamples (note.startTime - loopStart, sampleRate));
        // With a loop from 1.0 to 3.0 s at 44100 Hz, a note from 2.5 to 3.5 s would end at 110250
        // and is cut to 88200. The outer jmax keeps the off from landing before its own on.
        const auto off =
            juce::jmax (on, juce::jmin (loopSamples, truncatedSamples (note.startTime + note.duration - loopStart, sampleRate)));

        // The on goes in first, so the stable sort keeps it ahead of its off when both fall on one
        // sample.
        events.push_back ({ on, juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) juce::jmin (127, note.velocity)) });
        events.push_back ({ off, juce::MidiMessage::noteOff (channel, pitch, (juce::uint8) 0) });
    }

    // Ordered once and appended, as addEvent one by one would order them, without its search.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.position < b.position; });
    MidiBufferAppender out (region, 0);
    for (const auto& event : events)
        out.add (event.message, event.position);
    return region;
}

// Shortens only lengthSeconds; notes past the cut stay in the list.
void PianoRollModel::cutToLongestClip (bool recording)
{
    const auto longest = ClipLengthLimit::longestSeconds (tempo);
    if (! ClipLengthLimit::exceeds (lengthSeconds, tempo))
        return;

    // A growing take is shown again and again; the cut is told once, when it is placed.
    if (! recording)
        OVLogger::getInstance()->logInfo ("PianoRoll: a clip of " + juce::String (lengthSeconds, 1) + " s is cut to the longest phrase, "
                                          + juce::String (longest, 1) + " s");
    lengthSeconds = longest;
}

//==============================================================================
void PianoRollModel::setLoop (double start, double end)
{
    // A restored region beyond the longest clip is corrupt; within it, it is kept as given.
    const auto longest = ClipLengthLimit::longestSeconds (tempo);
    // The start is settled first because a non-finite end falls back to it, which leaves an empty
    // region. The order of start and end is not checked here; the trimming methods work out both
    // before they call.
    loopStart = std::isfinite (start) ? juce::jmin (start, longest) : 0.0;
    loopEnd = std::isfinite (end) ? juce::jmin (end, longest) : loopStart;
    changed();
}

void PianoRollModel::fitLoop()
{
    loopStart = 0.0;
    // A clip of 0.1 s gets a loop of 0.25 s, and one without length gets 4 s. Listeners are left
    // to the caller, so that setClip tells them just once.
    loopEnd = lengthSeconds > 0.0 ? juce::jmax (lengthSeconds, minimumLoopSeconds) : defaultLoopSeconds;
}

void PianoRollModel::fitLoopToClip()
{
    fitLoop();
    changed();
}

bool PianoRollModel::resetLoopToWholeClip()
{
    if (lengthSeconds <= 0.0)
        return false;

    setLoop (0.0, juce::jmax (lengthSeconds, minimumLoopSeconds));
    return true;
}

void PianoRollModel::moveLoopStartTo (double time)
{
    // With the end at 4.0 s, a drag to 3.9 s stops at 3.75 s. If the end is at 0.1 s the start
    // becomes 0 and the next line pushes the end to 0.25 s.
    const auto start = juce::jmax (0.0, juce::jmin (loopEnd - minimumLoopSeconds, time));
    setLoop (start, juce::jmax (loopEnd, start + minimumLoopSeconds));
}

void PianoRollModel::moveLoopEndTo (double time)
{
    setLoop (loopStart, juce::jmax (loopStart + minimumLoopSeconds, time));
}

void PianoRollModel::moveLoopTo (double start, double latestEnd)
{
    const auto length = loopEnd - loopStart;
    // A 2 s loop sent to -0.5 s is measured as if at 0 and lands on 0 to 2. Sent to 7 s with a
    // latest end of 8 s it would end at 9 s, so it starts at 6 s instead. A loop longer than
    // latestEnd starts at 0 and runs past it.
    const auto end = start < 0.0 ? length : start + length;
    const auto newStart = end > latestEnd ? juce::jmax (0.0, latestEnd - length) : juce::jmax (0.0, start);
    setLoop (newStart, newStart + length);
}

//==============================================================================
void PianoRollModel::selectNote (int index, bool addToSelection)
{
    if (! addToSelection)
        selected.clear();
    selected.add (index);
    changed();
}

void PianoRollModel::setSelection (const juce::SortedSet<int>& indices)
{
    selected = indices;
    changed();
}

void PianoRollModel::selectAll()
{
    selected.clear();
    // Hidden notes must stay out: deleting them again would put them in the new undo step, and
    // undoing it would bring them back too.
    for (int i = 0; i < notes.size(); ++i)
        if (! deleted.contains (i))
            selected.add (i);
    changed();
}

void PianoRollModel::clearSelection()
{
    selected.clear();
    changed();
}

//==============================================================================
bool PianoRollModel::deleteSelection()
{
    if (selected.isEmpty())
        return false;

    // The earlier step is overwritten. After deleting A and then B, undo restores B, while A stays
    // hidden until resetDeletions or a new clip.
    lastDeletion.clearQuick();
    for (const auto index : selected)
    {
        lastDeletion.add (index);
        deleted.add (index);
    }
    selected.clear();
    changed();
    return true;
}

int PianoRollModel::undoLastDeletion()
{
    const auto restored = lastDeletion.size();
    if (restored == 0)
        return 0;

    for (const auto index : lastDeletion)
        deleted.removeValue (index);
    // Emptied so that a second undo finds nothing and returns 0.
    lastDeletion.clear();
    changed();
    return restored;
}

void PianoRollModel::resetDeletions()
{
    deleted.clear();
    selected.clear();
    lastDeletion.clear();
    changed();
}

//==============================================================================
void PianoRollModel::setChordSegments (std::vector<ChordSegment> segments)
{
    chordSegments = std::move (segments);
    changed();
}

void PianoRollModel::moveChordBoundary (size_t index, double time)
{
    // The last segment has no boundary after it. Adding to the index, rather than subtracting from
    // size(), avoids an unsigned wrap when the lane is empty.
    if (index + 1 >= chordSegments.size())
        return;

    // Both sides take the same time, so no gap or overlap opens between them. The time is not
    // limited here; the caller keeps it inside the two segments.
    chordSegments[index].endTime = time;
    chordSegments[index + 1].startTime = time;
    changed();
}

void PianoRollModel::mergeChordSegments (size_t index)
{
    if (index + 1 >= chordSegments.size())
        return;

    // The end is copied before the erase removes its segment: 0 to 2 s and 2 to 4 s become 0 to 4
    // s, with the first one's name and other fields.
    chordSegments[index].endTime = chordSegments[index + 1].endTime;
    chordSegments.erase (chordSegments.begin() + (std::ptrdiff_t) index + 1);
    changed();
}

void PianoRollModel::splitChordSegment (size_t index, double time)
{
    if (index >= chordSegments.size())
        return;

    // A copy, so that both halves carry the same fields: 0 to 4 s split at 1.5 s gives 0 to 1.5
    // and 1.5 to 4. The time is taken as given and must lie inside the segment.
    auto second = chordSegments[index];
    second.startTime = time;
    chordSegments[index].endTime = time;
    chordSegments.insert (chordSegments.begin() + (std::ptrdiff_t) index + 1, second);
    changed();
}

#include "algorithms/toolkit/MidiConverter.h"

#include "algorithms/toolkit/MidiByteRules.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace MidiAlgorithms
{
namespace
{
constexpr int keysPerChannel = 128;
constexpr int channelCount = 16;

int truncateTick (double time) noexcept
{
    return (int) juce::jlimit (-2147483648.0, 2147483647.0, time);
}

int clampedChannel (int channel) noexcept
{
    return juce::jlimit (0, channelCount - 1, channel);
}

bool isNoteEnd (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

/** Channel messages with a data byte of 0x80 or more (a broken file, a corrupt take) are not
    read at all: their note number or controller would index past the tables. */
bool isReadable (const juce::MidiMessage& m) noexcept { return MidiByteRules::hasValidDataBytes (m); }

/** The largest time of any note-on or note-off, truncated; 0 without notes. */
int lengthOfNotes (const juce::MidiMessageSequence& sequence)
{
    bool found = false;
    double latest = 0.0;

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        if (isReadable (m) && (m.isNoteOn() || isNoteEnd (m)))
        {
            latest = found ? juce::jmax (latest, m.getTimeStamp()) : m.getTimeStamp();
            found = true;
        }
    }

    return found ? truncateTick (latest) : 0;
}

/** The sequence positions of the note-offs of every key, in sequence order, so that a note's end
    is found without rescanning everything after it. */
std::vector<std::vector<int>> noteOffPositionsByKey (const juce::MidiMessageSequence& sequence)
{
    std::vector<std::vector<int>> positions ((size_t) (keysPerChannel * channelCount));

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        if (isReadable (m) && isNoteEnd (m))
            positions[(size_t) ((m.getChannel() - 1) * keysPerChannel + m.getNoteNumber())].push_back (i);
    }

    return positions;
}

/** The first note-off after `index` of the same key whose whole-tick distance is above 0. */
int findDuration (const juce::MidiMessageSequence& sequence, const std::vector<int>& offsets, int index, double onTime)
{
    for (auto it = std::upper_bound (offsets.begin(), offsets.end(), index); it != offsets.end(); ++it)
    {
        const auto difference = truncateTick (sequence.getEventPointer (*it)->message.getTimeStamp() - onTime);
        if (difference > 0)
            return difference;
    }

    return 0;
}

bool readTempo (const juce::MidiMessage& m, int tick, MidiPattern& pattern)
{
    if (m.getMetaEventLength() < 3)
        return false;

    const auto secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
    pattern.tempoEvents.push_back ({ tick, secondsPerQuarter > 0.0 ? 60.0 / secondsPerQuarter : 120.0 });
    return true;
}

bool readTimeSignature (const juce::MidiMessage& m, int tick, MidiPattern& pattern)
{
    if (m.getMetaEventLength() < 2)
        return false;

    const auto* data = m.getMetaEventData();
    if (data[1] > 30) // 2^31 and beyond is no note value
        return false;

    pattern.timeSignatures.push_back ({ tick, (int) data[0], 1 << data[1] });
    return true;
}

/** The first bar line at or after `end`, walking bars from tick 0 by the pattern's time
    signatures (four beats without one); a signature's tick is also a bar line. */
juce::int64 firstBarLineAtOrAfter (juce::int64 end, const std::vector<TimeSignatureEvent>& signatures, int ticksPerQuarter)
{
    const auto barLengthAt = [&] (juce::int64 line)
    {
        juce::int64 length = 4 * (juce::int64) ticksPerQuarter;
        for (const auto& ts : signatures)
            if (ts.tick <= line && ts.numerator > 0 && ts.denominator > 0)
                length = juce::jmax ((juce::int64) 1, (juce::int64) ts.numerator * 4 * ticksPerQuarter / ts.denominator);
        return length;
    };

    std::vector<juce::int64> changes;
    for (const auto& ts : signatures)
        changes.push_back (ts.tick);
    std::sort (changes.begin(), changes.end());

    juce::int64 line = 0;

    for (;;)
    {
        if (line >= end)
            return line;

        const auto bar = barLengthAt (line);
        const auto nextChange = std::upper_bound (changes.begin(), changes.end(), line);
        // Whole bars in one stroke: a long phrase must not cost one step per bar.
        const auto firstReaching = line + (end - line + bar - 1) / bar * bar;

        if (nextChange == changes.end() || firstReaching < *nextChange)
            return firstReaching;

        line = *nextChange;
    }
}

int openNoteDuration (const NoteEvent& note, const MidiPattern& pattern)
{
    if (pattern.ticksPerQuarter < 1)
        return 1;

    const auto end = juce::jmax ((juce::int64) note.startTick + 1, (juce::int64) pattern.lengthTicks);
    const auto line = firstBarLineAtOrAfter (end, pattern.timeSignatures, pattern.ticksPerQuarter);
    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) pattern.ticksPerQuarter, line - note.startTick);
}

juce::uint8 velocityByte (int velocity) noexcept
{
    // A note-on of velocity 0 would be read back as a note-off and the note lost.
    return (juce::uint8) juce::jlimit (1, 127, velocity);
}

int timeSignaturePower (int denominator) noexcept
{
    int power = 0;
    for (juce::int64 n = 1; n < denominator; n <<= 1)
        ++power;
    return power;
}

int microsecondsPerQuarter (double bpm) noexcept
{
    constexpr int defaultTempo = 500000; // 120 BPM
    constexpr int largestValue = 0xffffff;

    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return defaultTempo;

    return (int) juce::jlimit (1.0, (double) largestValue, 60000000.0 / bpm);
}
} // namespace

MidiPattern MidiConverter::fromJuce (const juce::MidiMessageSequence& sequence, int ticksPerQuarter)
{
    MidiPattern pattern;
    pattern.ticksPerQuarter = ticksPerQuarter;
    pattern.lengthTicks = lengthOfNotes (sequence);

    const auto offsets = noteOffPositionsByKey (sequence);
    std::vector<size_t> openNotes;

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        const auto tick = truncateTick (m.getTimeStamp());

        if (! isReadable (m))
        {
            OVLogger::getInstance()->logDebug ("fromJuce: skipped a message with a data byte above 127 at t=" + juce::String (tick));
        }
        else if (m.isNoteOn())
        {
            NoteEvent note;
            note.pitch = m.getNoteNumber();
            note.startTick = tick;
            note.velocity = m.getVelocity();
            note.channel = m.getChannel() - 1;
            note.durationTicks = findDuration (sequence, offsets[(size_t) (note.channel * keysPerChannel + note.pitch)], i, m.getTimeStamp());

            if (note.durationTicks <= 0)
            {
                note.durationTicks = ticksPerQuarter;
                openNotes.push_back (pattern.notes.size());
                OVLogger::getInstance()->logDebug ("fromJuce: note p=" + juce::String (note.pitch) + " t=" + juce::String (note.startTick)
                                   + " dur=DEFAULT(" + juce::String (ticksPerQuarter) + ")");
            }

            if (note.channel == 9)
                pattern.hasDrums = true;

            pattern.notes.push_back (note);
        }
        else if (m.isMetaEvent() && m.getRawDataSize() >= 3)
        {
            const auto ok = m.isTempoMetaEvent()           ? readTempo (m, tick, pattern)
                          : m.isTimeSignatureMetaEvent()   ? readTimeSignature (m, tick, pattern)
                                                           : true;
            if (! ok)
                OVLogger::getInstance()->logDebug ("fromJuce: skipped a malformed meta event at t=" + juce::String (tick));
        }
        else if (m.isController())
        {
            pattern.controlChanges.push_back ({ tick, m.getChannel() - 1, m.getControllerNumber(), m.getControllerValue() });
        }
    }

    for (auto index : openNotes)
        pattern.notes[index].durationTicks = openNoteDuration (pattern.notes[index], pattern);

    pattern.sortEvents();
    return pattern;
}

juce::MidiMessageSequence MidiConverter::toJuce (const MidiPattern& pattern)
{
    // The events are gathered first and handed to the sequence in time order: the sequence
    // places each new event by scanning back from its end, so adding long notes' note-offs ahead
    // of later note-ons one by one would cost a scan per event (seconds for a long input).
    std::vector<juce::MidiMessage> events;
    events.reserve (pattern.notes.size() * 2 + pattern.tempoEvents.size() + pattern.timeSignatures.size()
                    + pattern.controlChanges.size() + pattern.pitchBends.size());
    juce::int64 end = juce::jmax (0, pattern.lengthTicks);

    for (const auto& note : pattern.notes)
    {
        if (note.pitch < 0 || note.pitch > 127 || note.durationTicks < 1)
            continue;

        const auto channel = clampedChannel (note.channel);
        const auto noteEnd = (juce::int64) note.startTick + note.durationTicks;
        events.push_back (juce::MidiMessage (0x90 | channel, note.pitch, velocityByte (note.velocity), (double) note.startTick));
        events.push_back (juce::MidiMessage (0x80 | channel, note.pitch, 0, (double) noteEnd));
        end = juce::jmax (end, noteEnd);
    }

    for (const auto& tempo : pattern.tempoEvents)
    {
        auto tempoEvent = juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter (tempo.bpm));
        tempoEvent.setTimeStamp (tempo.tick);
        events.push_back (tempoEvent);
        end = juce::jmax (end, (juce::int64) tempo.tick);
    }

    for (const auto& ts : pattern.timeSignatures)
    {
        const juce::uint8 bytes[] = { 0xff, 0x58, 0x04, (juce::uint8) ts.numerator, (juce::uint8) timeSignaturePower (ts.denominator), 0x01, 0x60 };
        events.push_back (juce::MidiMessage (bytes, (int) sizeof (bytes), (double) ts.tick));
        end = juce::jmax (end, (juce::int64) ts.tick);
    }

    for (const auto& cc : pattern.controlChanges)
    {
        events.push_back (juce::MidiMessage (0xb0 | clampedChannel (cc.channel), cc.controller & 0x7f, cc.value & 0x7f, (double) cc.tick));
        end = juce::jmax (end, (juce::int64) cc.tick);
    }

    for (const auto& bend : pattern.pitchBends)
    {
        events.push_back (juce::MidiMessage (0xe0 | clampedChannel (bend.channel), bend.value & 0x7f, (bend.value >> 7) & 0x7f, (double) bend.tick));
        end = juce::jmax (end, (juce::int64) bend.tick);
    }

    std::stable_sort (events.begin(), events.end(),
                      [] (const juce::MidiMessage& a, const juce::MidiMessage& b) { return a.getTimeStamp() < b.getTimeStamp(); });

    juce::MidiMessageSequence sequence;
    for (const auto& event : events)
        sequence.addEvent (event);

    sequence.addEvent (juce::MidiMessage::endOfTrack(), (double) end);
    sequence.sort();
    return sequence;
}
} // namespace MidiAlgorithms

/*
 * Moves the notes of a melody onto the chords of a repeating reference. For each note-on,
 * applyChordFit converts its start to reference ticks, finds the chord there with chordAt and
 * picks the new pitch by the chosen mode. The matching note-off follows its note-on to the same
 * pitch. Inputs are only read, and the result is a new sequence.
 */
#include "ui/quick/ChordFitMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ChordFit
{
namespace
{
constexpr int highestPitch = 127;

int pitchClassOf (int pitch) noexcept
{
    // The second modulo brings negative pitches into 0..11 too: -1 gives 11.
    return ((pitch % 12) + 12) % 12;
}

/** The chord's distinct pitch classes, ascending, as a 12-bit set and a list. */
struct PitchClasses
{
    bool has[12] {};
    int list[12] {};
    int count = 0;

    explicit PitchClasses (const std::vector<int>& notes) noexcept
    {
        for (const auto note : notes)
            has[pitchClassOf (note)] = true;
        for (int c = 0; c < 12; ++c)
            if (has[c])
                list[count++] = c;
    }
};

/** The melody tick of a note's start in the reference's ticks: the time stamp truncated first. */
juce::int64 referenceTick (double timeStamp, int melodyTicksPerQuarter, int referenceTicksPerQuarter) noexcept
{
    // Multiplying before dividing, in 64 bits, keeps precision without overflow. Tick 1441.7 at
    // 960 per quarter note becomes 1441 and then 720 at 480.
    const auto melodyTick = (juce::int64) std::trunc (timeStamp);
    return melodyTick * referenceTicksPerQuarter / melodyTicksPerQuarter;
}
} // namespace

MappingMode modeForComboId (int selectedId) noexcept
{
    return selectedId == 2 ? MappingMode::rootOnly : MappingMode::nearestNote;
}

const char* logName (MappingMode mode) noexcept
{
    return mode == MappingMode::rootOnly ? "root" : "nearest";
}

const ChordInfo* chordAt (const ChordData& data, juce::int64 tick) noexcept
{
    if (data.chords.empty() || data.totalLengthTicks <= 0)
        return nullptr;

    if (tick >= data.totalLengthTicks)
        tick %= data.totalLengthTicks;

    // A chord's end is exclusive: with chords at 0 and 1920, each 1920 long, tick 1920 belongs to
    // the second. Where chords overlap, the first in the list wins.
    for (const auto& chord : data.chords)
        if (chord.startTick <= tick && tick < (juce::int64) chord.startTick + chord.lengthTicks)
            return &chord;

    return nullptr;
}

int rootOnlyPitch (int pitch, const ChordInfo& chord) noexcept
{
    // Pitch 67 with a root of 57 has pitch class 9 and octave 5, which gives 69.
    return juce::jlimit (0, highestPitch, pitchClassOf (chord.rootPitch) + 12 * (pitch / 12));
}

int nearestNotePitch (int pitch, const ChordInfo& chord) noexcept
{
    const PitchClasses classes (chord.notes);
    if (classes.count == 0)
        return pitch;

    // Larger than any distance found below, so the first class always replaces it.
    int best = 13;
    for (int i = 0; i < classes.count; ++i)
    {
        // Distances of 6 to 11 upward become -6 to -1. For pitch 62 over classes 0, 4 and 7 they
        // are -2, 2 and 5; the strict comparison keeps -2, so the note moves to 60.
        auto d = ((classes.list[i] - pitch % 12) + 12) % 12;
        if (d >= 6)
            d -= 12;
        if (std::abs (d) < std::abs (best))
            best = d;
    }

    const auto target = pitch + best;
    if (target >= 0 && target <= highestPitch)
        return target;

    // Past either end the limited pitch walks inward until it is a chord tone again.
    const int step = target > highestPitch ? -1 : 1;
    // Pitch 127 over class 0 alone aims at 132, is limited to 127 and walks down to 120. The walk
    // ends within an octave because the chord has at least one class, as checked above.
    auto limited = juce::jlimit (0, highestPitch, target);
    while (! classes.has[pitchClassOf (limited)])
        limited += step;
    return limited;
}

juce::MidiMessageSequence applyChordFit (const juce::MidiMessageSequence& melody, int melodyTicksPerQuarter, const ChordData& chordData,
                                         MappingMode mode)
{
    // The caller's sequence may not be linked, and the loop depends on noteOffObject, so a copy is
    // matched first.
    juce::MidiMessageSequence source (melody);
    source.updateMatchedPairs();

    juce::MidiMessageSequence mapped;
    for (const auto* holder : source)
    {
        const auto& message = holder->message;
        if (message.isNoteOff())
            continue; // added with its note-on; one without a note-on is dropped

        if (! message.isNoteOn())
        {
            mapped.addEvent (message);
            continue;
        }

        // The resolution is a divisor in referenceTick, so it is checked before the call.
        const auto* chord = melodyTicksPerQuarter > 0
            ? chordAt (chordData, referenceTick (message.getTimeStamp(), melodyTicksPerQuarter, chordData.ticksPerQuarter))
            : nullptr;
        auto noteOn = message;
        auto noteOff = holder->noteOffObject != nullptr ? holder->noteOffObject->message : juce::MidiMessage();

        if (chord != nullptr && ! chord->notes.empty())
        {
            const auto pitch = message.getNoteNumber();
            // The chord at the note's start decides for its whole length. The note-off must take
            // the same pitch, or the moved note would never be ended, even if another chord sounds
            // by then.
            const auto newPitch = mode == MappingMode::rootOnly ? rootOnlyPitch (pitch, *chord) : nearestNotePitch (pitch, *chord);
            noteOn.setNoteNumber (newPitch);
            if (holder->noteOffObject != nullptr)
                noteOff.setNoteNumber (newPitch);
        }

        mapped.addEvent (noteOn);
        if (holder->noteOffObject != nullptr)
            mapped.addEvent (noteOff);
    }

    // Events added one by one carry no links, so the pairs are matched again for the caller.
    mapped.updateMatchedPairs();
    return mapped;
}
} // namespace ChordFit

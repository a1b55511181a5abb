#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The ChordFit tab's chord reference and the mapping of a melody onto it. Nothing here touches
    the window: the mapping only reads its inputs, so it runs and is tested on its own. */
namespace ChordFit
{
/** One chord of the reference. */
struct ChordInfo
{
    int rootPitch = 60;          ///< MIDI note of the root
    juce::String name = "Major"; ///< the quality as chord detection names it ("Major", "Minor", "Dom7" ...)
    std::vector<int> notes;      ///< MIDI notes sounding in the chord, in detection's order
    int startTick = 0;           ///< in the reference's ticks
    int lengthTicks = 1920;
};

/** The chord reference: which chord sounds when, repeating after totalLengthTicks. */
struct ChordData
{
    std::vector<ChordInfo> chords; ///< in time order
    int ticksPerQuarter = 480;
    int ticksPerBar = 1920;
    int totalLengthTicks = 0;
};

enum class MappingMode
{
    nearestNote,
    rootOnly
};

/** The mode of the tab's mapping combo: id 2 is Root Only, every other id (none selected too)
    Nearest Note. */
MappingMode modeForComboId (int selectedId) noexcept;

/** "root" or "nearest", as the log names the modes. */
const char* logName (MappingMode mode) noexcept;

/** The chord sounding at `tick` of the reference (wrapped past its end); nullptr when none covers
    it, or the reference is empty or has no length. */
const ChordInfo* chordAt (const ChordData& data, juce::int64 tick) noexcept;

/** The chord's root in pitch's own octave (C to B), limited to 0..127. */
int rootOnlyPitch (int pitch, const ChordInfo& chord) noexcept;

/** The nearest tone of the chord's pitch classes: at most five semitones up or six down, the
    lower class winning a tie; a target outside 0..127 walks inward to the nearest chord tone. */
int nearestNotePitch (int pitch, const ChordInfo& chord) noexcept;

/** Moves every note of `melody` (ticks at `melodyTicksPerQuarter`) onto the chord that sounds at
    its start: a new sequence in melody ticks, note-ons linked to their note-offs. Notes that no
    chord with notes covers pass unchanged; note-offs without a note-on are dropped; other events
    pass unchanged. A resolution of 0 or less maps nothing. */
juce::MidiMessageSequence applyChordFit (const juce::MidiMessageSequence& melody, int melodyTicksPerQuarter, const ChordData& chordData,
                                         MappingMode mode);
} // namespace ChordFit

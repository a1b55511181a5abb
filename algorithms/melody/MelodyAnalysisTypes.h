#pragma once

#include "algorithms/toolkit/MidiPattern.h"
#include "algorithms/common/ParameterReader.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What Variation Y learns about one track before it picks a strategy, and the chords a caller
    may supply in place of detecting them. */
struct MelodyAnalysisTypes
{
    enum ContentType
    {
        melodyContent = 0,
        chordContent = 1,
        mixedContent = 2
    };

    enum Contour
    {
        rising = 0,
        falling = 1,
        arch = 2,
        valley = 3,
        level = 4
    };

    /** One chord supplied with the request, in seconds from the loop start at the chord tempo. */
    using PrecomputedChord = ParameterReader::SuppliedChord;

    /** A chord's place: whole beats for chords found in the notes, ticks for supplied ones. */
    struct ChordInfo
    {
        int start = 0;
        int length = 0;
    };

    /** Chords separated from melody in the notes themselves. */
    struct ChordDetection
    {
        bool hasChords = false;
        int contentType = melodyContent;
        std::vector<MidiAlgorithms::NoteEvent> melodyNotes;
        std::vector<MidiAlgorithms::NoteEvent> chordNotes;
    };

    struct AnalysisResult
    {
        int contentType = melodyContent;
        std::vector<ChordInfo> chords;
        std::vector<MidiAlgorithms::NoteEvent> melodyNotes; ///< the notes in no chord
        std::vector<MidiAlgorithms::NoteEvent> chordNotes;  ///< the notes in a chord
        juce::String scaleName { "Major" };                 ///< a name of the shared scale table
        int keyRoot = 0;                                    ///< pitch class of the scale's root
        int contour = level;
        bool shortChords = false; ///< the chords last less than a beat on average
        bool longChords = false;  ///< the chords last a beat or more on average
    };
};

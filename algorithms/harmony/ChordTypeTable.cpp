/*
 * Supplies the data that ChordTypeVocabulary::find searches. A normalised name is compared with
 * the aliases in order, and the first match leads through its index to a chord in `entries`.
 * Several spellings can share one chord this way, and a new spelling needs only an alias, written
 * in lower case because the search key is lower-cased first.
 */
#include "algorithms/harmony/ChordTypeTable.h"

namespace ChordTypeTable
{
namespace
{
// Each enumerator is the position of its chord in `entries`, so both lists must change together:
// halfDiminished7 is 9, and entries[9] holds 0, 3, 6, 10. Inserting a chord in only one of them
// would shift the aliases behind it to wrong chords.
enum Index
{
    major, minor, diminished, augmented, sus2, sus4, dominant7, major7, minor7, halfDiminished7,
    diminished7, minorMajor7, add9, minor9, major9, dominant9, minor11, six
};
} // namespace

// Unfilled interval slots are zero, which looks like another root, so readers must stop at the
// size: "major" is stored as 0, 4, 7, 0, 0, 0 with size 3. The extern declaration in the header
// gives this constexpr array external linkage.
constexpr std::array<ChordTypeVocabulary::Entry, 18> entries { {
    { "major",           { 0, 4, 7 },           3 },
    { "minor",           { 0, 3, 7 },           3 },
    { "diminished",      { 0, 3, 6 },           3 },
    { "augmented",       { 0, 4, 8 },           3 },
    { "sus2",            { 0, 2, 7 },           3 },
    { "sus4",            { 0, 5, 7 },           3 },
    { "dominant7",       { 0, 4, 7, 10 },       4 },
    { "major7",          { 0, 4, 7, 11 },       4 },
    { "minor7",          { 0, 3, 7, 10 },       4 },
    { "halfDiminished7", { 0, 3, 6, 10 },       4 },
    { "diminished7",     { 0, 3, 6, 9 },        4 },
    { "minorMajor7",     { 0, 3, 7, 11 },       4 },
    { "add9",            { 0, 4, 7, 14 },       4 },
    { "minor9",          { 0, 3, 7, 10, 14 },   5 },
    { "major9",          { 0, 4, 7, 11, 14 },   5 },
    { "dominant9",       { 0, 4, 7, 10, 14 },   5 },
    { "minor11",         { 0, 3, 7, 10, 14, 17 }, 6 },
    { "six",             { 0, 4, 7, 9 },        4 },
} };

// The generator's quality names, the detector's 17 template names and the usual short forms.
constexpr std::array<Alias, 52> aliases { {
    { "major", major }, { "maj", major }, { "", major },
    { "minor", minor }, { "min", minor }, { "m", minor }, { "-", minor },
    { "diminished", diminished }, { "dim", diminished }, { "o", diminished },
    { "augmented", augmented }, { "aug", augmented }, { "+", augmented },
    { "sus2", sus2 }, { "sus4", sus4 }, { "sus", sus4 },
    { "dominant7", dominant7 }, { "dom7", dominant7 }, { "7", dominant7 },
    { "major7", major7 }, { "maj7", major7 },
    { "minor7", minor7 }, { "min7", minor7 }, { "m7", minor7 }, { "-7", minor7 },
    { "halfdiminished7", halfDiminished7 }, { "halfdim7", halfDiminished7 }, { "m7b5", halfDiminished7 },
    { "min7b5", halfDiminished7 }, { "halfdiminished", halfDiminished7 },
    { "diminished7", diminished7 }, { "dim7", diminished7 }, { "o7", diminished7 },
    { "minormajor7", minorMajor7 }, { "minmaj7", minorMajor7 }, { "mmaj7", minorMajor7 },
    { "add9", add9 }, { "add2", add9 },
    { "minor9", minor9 }, { "min9", minor9 }, { "m9", minor9 },
    { "major9", major9 }, { "maj9", major9 },
    { "dominant9", dominant9 }, { "dom9", dominant9 }, { "9", dominant9 },
    { "minor11", minor11 }, { "min11", minor11 }, { "m11", minor11 },
    { "6", six }, { "maj6", six }, { "six", six },
} };
} // namespace ChordTypeTable

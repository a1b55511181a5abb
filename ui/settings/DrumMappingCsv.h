#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <string_view>

/** The drum-note mapping file: a comment line, the header "Instrument,Note,MIDI" and one line per
    drum instrument (name, note name, note number), CR LF line ends, no quoting. Reading takes
    only the first and the third field of each line, so a file edited by hand or written by
    another tool still imports. Pure text work: no files, no settings, no window. */
namespace DrumMappingCsv
{
constexpr int numInstruments = 9;
constexpr int lowestNote = 24;
constexpr int highestNote = 83;

/** A note number per instrument, in the order of the instrument table. */
using Mapping = std::array<int, numInstruments>;

/** The instruments' names as files and the settings store spell them. */
juce::String instrumentName (int index);

/** Each instrument's General MIDI note. */
Mapping defaultMapping();

/** Sharp name of the pitch class with the octave note / 12 - 2: 24 is "C0", 61 is "C#3". */
juce::String noteName (int note);

/** The file's whole text for `mapping`, every line ended by CR LF. */
juce::String write (const Mapping& mapping);

/** What a file said: a note for each instrument it named with a usable note, and the count of
    lines that were taken (a later line for an instrument counts too, and wins). */
struct ReadResult
{
    std::array<std::optional<int>, numInstruments> notes;
    int acceptedLines = 0;
};

/** Reads the file's bytes. Lines end at CR LF, LF or CR; a line whose first character after
    white space is "#" is a comment; a line needs three comma-separated fields; the third, trimmed,
    is read from its leading sign and digits and must lie from 24 to 83; the first, trimmed, must
    name an instrument regardless of letter case. Other lines are skipped. Bytes beyond ASCII can
    only ever make a line unusable, so text that is not valid UTF-8 is read just as safely. */
ReadResult read (std::string_view bytes);

/** Larger files are no drum mapping and are not read. */
constexpr juce::int64 largestFileBytes = 1024 * 1024;
} // namespace DrumMappingCsv

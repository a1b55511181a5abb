/*
 * Turns a drum mapping into CSV text and back. write() lists the instruments in table order, while
 * read() cuts the bytes into lines and hands each to readLine(), which checks the note, looks up
 * the instrument and adds to the one shared result. A bad line raises no error, so callers judge
 * an import by its count of accepted lines. The header needs no special case: "MIDI" has no
 * digits, reads as 0 and falls below the lowest note.
 */
#include "ui/settings/DrumMappingCsv.h"

#include "algorithms/band/DrumPatternLibrary.h"

namespace DrumMappingCsv
{
namespace
{
// The loops here index the library's tables up to this count, so the two must agree.
static_assert (DrumPatternLibrary::numInstruments == numInstruments);

// CR and LF are missing because read() has already split the text at them.
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimmed (std::string_view text) noexcept
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);
    return text;
}

bool equalsIgnoringCase (std::string_view text, const char* name) noexcept
{
    const std::string_view other (name);
    if (text.size() != other.size())
        return false;

    // The cast through unsigned char keeps bytes above 127 from turning negative where char is
    // signed.
    for (size_t i = 0; i < text.size(); ++i)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) text[i])
            != juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) other[i]))
            return false;

    return true;
}

/** An optional sign and the digits after it; anything else ends the number, no digits give 0.
    Long digit runs stop growing once they are out of every note's range. */
int leadingInteger (std::string_view text) noexcept
{
    // "+36x" gives 36 and "-5" gives -5, while "x" gives 0; readLine() rejects the last two by
    // range.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    int value = 0;
    // Growth stops at 100000 or above, so the value never passes 999999 and cannot overflow. The
    // remaining digits are still stepped over.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 100000)
            value = value * 10 + (text[i] - '0');

    return negative ? -value : value;
}

int instrumentIndex (std::string_view name) noexcept
{
    for (int k = 0; k < numInstruments; ++k)
        if (equalsIgnoringCase (name, DrumPatternLibrary::instNames[(size_t) k]))
            return k;
    return -1;
}

/** Fields of a line at every comma; only the first three matter. */
struct LineFields
{
    // Views into the line that was split, valid only as long as its bytes are.
    std::string_view first, third;
    int count = 0;
};

// "a,b" gives a count of 2 and is refused later; "a,b,36,x" gives 4 with "36" as the third field.
LineFields splitLine (std::string_view line) noexcept
{
    LineFields fields;
    size_t start = 0;
    for (;;)
    {
        const auto comma = line.find (',', start);
        const auto field = line.substr (start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (fields.count == 0)
            fields.first = field;
        else if (fields.count == 2)
            fields.third = field;
        ++fields.count;

        if (comma == std::string_view::npos || fields.count >= 3)
        {
            if (comma != std::string_view::npos)
                ++fields.count; // more fields follow; they are never read
            return fields;
        }
        start = comma + 1;
    }
}

void readLine (std::string_view line, ReadResult& result)
{
    const auto content = trimmed (line);
    if (! content.empty() && content.front() == '#')
        return;

    const auto fields = splitLine (line);
    if (fields.count < 3)
        return;

    const auto note = leadingInteger (trimmed (fields.third));
    if (note < lowestNote || note > highestNote)
        return;

    const auto index = instrumentIndex (trimmed (fields.first));
    if (index < 0)
        return;

    result.notes[(size_t) index] = note;
    ++result.acceptedLines;
}
} // namespace

juce::String instrumentName (int index)
{
    // There is no range check: `index` must lie from 0 to 8.
    return DrumPatternLibrary::instNames[(size_t) index];
}

Mapping defaultMapping()
{
    Mapping mapping {};
    for (int k = 0; k < numInstruments; ++k)
        mapping[(size_t) k] = DrumPatternLibrary::GM_NOTE[(size_t) k];
    return mapping;
}

juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The second modulo keeps the index from 0 to 11 even for a negative note: -1 picks entry 11.
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12 - 2);
}

juce::String write (const Mapping& mapping)
{
    juce::String text;
    text << "# Orvantis Drum Mapping - only the MIDI column (3rd) is used on import\r\n"
         << "Instrument,Note,MIDI\r\n";

    for (int k = 0; k < numInstruments; ++k)
    {
        // A note of 0, from a box without a selection, is written like any other and skipped on
        // import.
        const auto note = mapping[(size_t) k];
        text << instrumentName (k) << "," << noteName (note) << "," << note << "\r\n";
    }

    return text;
}

ReadResult read (std::string_view bytes)
{
    ReadResult result;
    size_t start = 0;

    // After a final line end `start` equals the size. substr allows that and gives an empty line,
    // which readLine() drops.
    while (start <= bytes.size())
    {
        const auto end = bytes.find_first_of ("\r\n", start);
        const auto line = bytes.substr (start, end == std::string_view::npos ? std::string_view::npos : end - start);
        readLine (line, result);

        if (end == std::string_view::npos)
            break;

        start = end + 1;
        // CR LF counts as one line end.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }

    return result;
}
} // namespace DrumMappingCsv

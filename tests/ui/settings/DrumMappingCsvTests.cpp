/*
 * Checks the text form of a drum mapping in both directions: mappings written out and read back,
 * and hand-made text fed straight to the reader. The reader's result holds a count of accepted
 * lines and one optional note per instrument. The tests look at both, because a repeated
 * instrument raises the count without filling another slot. No file is involved, so line ends, NUL
 * bytes and broken UTF-8 reach the reader exactly as typed.
 */
#include "ui/settings/DrumMappingCsv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
DrumMappingCsv::ReadResult readText (const std::string& text)
{
    return DrumMappingCsv::read (text);
}

std::string utf8 (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

TEST (DrumMappingCsv, TheDefaultsWriteTheKnownFileAndEveryMappingReadsBackAsWritten)
{
    EXPECT_EQ (utf8 (DrumMappingCsv::write (DrumMappingCsv::defaultMapping())),
               "# Orvantis Drum Mapping - only the MIDI column (3rd) is used on import\r\n"
               "Instrument,Note,MIDI\r\n"
               "Kick,C1,36\r\nSnare,D1,38\r\nClap,D#1,39\r\nCrash,C#2,49\r\nHiHat Closed,F#1,42\r\n"
               "HiHat Open,A#1,46\r\nRide,D#2,51\r\nRimshot,C#1,37\r\nTom,A1,45\r\n");

    // The second mapping holds both ends of the accepted range, 24 and 83, and gives each of them
    // to two instruments, so a note shared by two lines must survive the trip.
    for (const auto& mapping : { DrumMappingCsv::defaultMapping(), DrumMappingCsv::Mapping { 24, 83, 60, 61, 24, 83, 70, 71, 72 } })
    {
        const auto back = readText (utf8 (DrumMappingCsv::write (mapping)));
        EXPECT_EQ (back.acceptedLines, DrumMappingCsv::numInstruments);
        // An unset slot becomes -1, which neither mapping holds, so a lost line fails the
        // comparison for its own instrument.
        for (int k = 0; k < DrumMappingCsv::numInstruments; ++k)
            EXPECT_EQ (back.notes[(size_t) k].value_or (-1), mapping[(size_t) k]) << DrumMappingCsv::instrumentName (k);
    }
}

TEST (DrumMappingCsv, NoteNamesAreSharpsWithTheOctaveBelowMiddleCAtThree)
{
    EXPECT_EQ (DrumMappingCsv::noteName (24), "C0");
    EXPECT_EQ (DrumMappingCsv::noteName (36), "C1");
    EXPECT_EQ (DrumMappingCsv::noteName (60), "C3");
    EXPECT_EQ (DrumMappingCsv::noteName (61), "C#3");
    EXPECT_EQ (DrumMappingCsv::noteName (83), "B4");
}

TEST (DrumMappingCsv, LinesThatBreakARuleAreSkippedAndTheRestAreTaken)
{
    struct Case
    {
        const char* what;
        std::string text;
        int accepted;
        // Position in the order the writer lists the instruments: Kick is 0 and Tom is 8.
        int instrument; // -1: none set
        int note;
    };

    std::string huge;
    for (int i = 0; i < 100000; ++i)
        huge += "Cowbell,G#2,56\n";
    huge += "Tom,A1,50\n";

    // The last text needs its length of 21 spelled out: 9 characters of the Tom line, the NUL, the
    // line feed and 10 characters of the Kick line. Built from the bare literal, the string would
    // end at the NUL and lose its second line.
    const Case cases[] = {
        { "letter case and the note name are ignored", "kick,x,40", 1, 0, 40 },
        { "note below the range", "Snare,D1,23", 0, -1, 0 },
        { "note above the range", "Snare,D1,84", 0, -1, 0 },
        { "two fields", "Snare,D1", 0, -1, 0 },
        { "no such instrument", "Cowbell,G#2,56", 0, -1, 0 },
        { "empty fields count as fields", ",,", 0, -1, 0 },
        { "comments after white space", "  # Tom,A1,50\n#Tom,A1,51", 0, -1, 0 },
        { "spaces around the fields", "Tom , A1 , 50", 1, 8, 50 },
        { "a fraction reads its whole part", "Tom,A1,50.7", 1, 8, 50 },
        { "no digits read as zero", "Tom,A1,abc", 0, -1, 0 },
        { "a sign is read", "Tom,A1,+50", 1, 8, 50 },
        { "a negative note is out of range", "Tom,A1,-50", 0, -1, 0 },
        { "a long digit run is out of range", "Tom,A1,99999999999999999999999", 0, -1, 0 },
        { "fields after the third are ignored", "Tom,A1,50,extra,more", 1, 8, 50 },
        { "the header is skipped by its third field", "Instrument,Note,MIDI\nTom,A1,50", 1, 8, 50 },
        { "a later line wins, both count", "Tom,A1,50\nTom,A1,52", 2, 8, 52 },
        { "Windows line ends", "Kick,C1,40\r\nTom,A1,50\r\n", 2, 8, 50 },
        { "old Mac line ends", "Kick,C1,40\rTom,A1,50\r", 2, 8, 50 },
        { "mixed line ends", "Kick,C1,40\r\nSnare,D1,41\nTom,A1,50\r", 3, 8, 50 },
        { "invalid UTF-8 in another line", "\xff\xfe,\xc3\x28,\x80\nTom,A1,50", 1, 8, 50 },
        { "invalid UTF-8 in the name", "To\xffm,A1,50", 0, -1, 0 },
        { "an empty file", "", 0, -1, 0 },
        { "a huge file of unknown names with one good line", huge, 1, 8, 50 },
        { "a NUL byte ends nothing", std::string ("Tom,A1,50\0\nKick,C1,40", 21), 2, 0, 40 },
    };

    for (const auto& c : cases)
    {
        const auto result = readText (c.text);
        EXPECT_EQ (result.acceptedLines, c.accepted) << c.what;
        // Only the named slot is compared; other accepted lines show in the count alone. Mixed
        // line ends, for instance, check Tom at 50 and a count of 3.
        if (c.instrument >= 0)
            EXPECT_EQ (result.notes[(size_t) c.instrument].value_or (-1), c.note) << c.what;
        else
            for (const auto& note : result.notes)
                EXPECT_FALSE (note.has_value()) << c.what;
    }
}

/*
 * Checks that generations become standard MIDI files, that file names are cleaned, and that
 * exports and drags end up in the right folders. The helpers build a half-second generation, make
 * a folder under the home directory and parse written files back. The tests go from the raw bytes
 * through the sample-rate fallback and name cleaning to real files on disk, ending with the
 * clean-up of old drag folders.
 */
#include "ui/generations/GenerationMidiExport.h"

#include <gtest/gtest.h>

namespace
{
// The note runs from sample 0 to 24000, which is half a second at the default 48 kHz, or one
// quarter note at 120 BPM.
Generation generationNamed (const juce::String& filename, double tempo = 120.0, double rate = 48000.0)
{
    Generation g;
    g.id = Generation::makeId();
    g.filename = filename;
    g.generationTempo = tempo;
    g.sampleRateHz = rate;
    g.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    g.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 24000);
    return g;
}

juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.createDirectory();
    return folder;
}

// Uses EXPECT because ASSERT needs a function that returns void. Passing false stops JUCE from
// adding note-offs of its own, so the file comes back as written.
juce::MidiFile readBack (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    EXPECT_TRUE (in.openedOk() && midi.readFrom (in, false)) << file.getFullPathName();
    return midi;
}
} // namespace

TEST (GenerationMidiExport, WritesAFormatOneFileWithATempoTrackAndTheNotesAtTheirTicks)
{
    const auto bytes = GenerationMidiExport::buildFileBytes (generationNamed ("x").midi, 48000.0, 0.0);
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    // The fixed part takes 41 bytes: a 14-byte header, 8 bytes of track header, 11 bytes of tempo
    // track and 8 bytes of second track header. Anything beyond that is note data, and the byte
    // checks below stay in range.
    ASSERT_GT (bytes.getSize(), 41u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b, 4), "MThd");
    EXPECT_EQ (b[9], 1);  // format 1
    EXPECT_EQ (b[11], 2); // two tracks
    EXPECT_EQ ((b[12] << 8) | b[13], 480);
    EXPECT_EQ (b[21], 11); // the tempo track is 11 bytes
    // Three big-endian bytes hold the microseconds per quarter note: 0x07a120 is 500000, half a
    // second.
    EXPECT_EQ (b[26], 0x07);
    EXPECT_EQ (b[27], 0xa1);
    EXPECT_EQ (b[28], 0x20); // tempo 0 is written as 120 BPM
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b + 33, 4), "MTrk");

    // The stream reads straight from bytes without copying, so bytes has to outlive it.
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in, false));
    const auto* notes = file.getTrack (1);
    ASSERT_NE (notes, nullptr);
    ASSERT_GE (notes->getNumEvents(), 2);
    // Event 1 is the note-off: 24000 / 48000 is 0.5 s, one quarter note, hence 480 ticks.
    EXPECT_DOUBLE_EQ (notes->getEventPointer (1)->message.getTimeStamp(), 480.0) << "sample 24000 at 48 kHz, 120 BPM";
}

TEST (GenerationMidiExport, AGenerationWithoutARateIsReadAtTheProcessorsRate)
{
    Generation g = generationNamed ("x", 120.0, 0.0);
    // The generation's rate is 0, so the processor's rate is used; when that is 0 too, 44100 is
    // the last resort.
    EXPECT_DOUBLE_EQ (GenerationMidiExport::rateFor (g, 96000.0), 96000.0);
    EXPECT_DOUBLE_EQ (GenerationMidiExport::rateFor (g, 0.0), 44100.0);
}

struct NameCase
{
    const char* filename;
    const char* stem;
};

class ExportNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (ExportNames, AreCleanedToSafeFileNames)
{
    EXPECT_EQ (GenerationMidiExport::cleanStem (GetParam().filename), juce::String (GetParam().stem));
}

// The part from the last dot on is dropped, then dots, slashes, backslashes, colons and brackets
// become underscores. In "../../etc/passwd" the last dot is the fifth character, so just "../."
// remains and gives "____". A dot in first place is no extension, so ".mid" becomes "_mid". An
// empty or blank stem becomes "track".
INSTANTIATE_TEST_SUITE_P (Untrusted, ExportNames,
                          ::testing::Values (NameCase { "bass(alt).mid", "bass_alt_" }, NameCase { "chords.take.mid", "chords_take" },
                                             NameCase { "my loop.mid", "my loop" }, NameCase { "abc", "abc" }, NameCase { ".mid", "_mid" },
                                             NameCase { "../../etc/passwd", "____" },
                                             NameCase { "../../etc/passwd.mid", "______etc_passwd" },
                                             NameCase { "/tmp/evil.mid", "_tmp_evil" }, NameCase { "", "track" },
                                             NameCase { "a\\b:c.mid", "a_b_c" }, NameCase { "   .mid", "track" }));

TEST (GenerationMidiExport, ExportKeepsEveryFileInsideTheFolderAndNeverReplacesOne)
{
    const auto folder = freshFolder ("export");
    const auto outside = folder.getParentDirectory().getChildFile ("evil.mid");
    folder.getChildFile ("take.mid").replaceWithText ("mine");

    juce::Array<Generation> list { generationNamed ("../evil.mid"), generationNamed ("/abs/evil.mid"), generationNamed ("take.mid"),
                                   generationNamed ("dup.mid"), generationNamed ("dup.mid", 90.0) };
    const auto outcome = GenerationMidiExport::exportToFolder (list, folder, 44100.0);

    EXPECT_TRUE (outcome.failures.isEmpty()) << outcome.failures.joinIntoString ("; ");
    ASSERT_EQ (outcome.written.size(), 5);
    EXPECT_FALSE (outside.exists());
    for (const auto& f : outcome.written)
    {
        EXPECT_EQ (f.getParentDirectory(), folder);
        EXPECT_EQ (f.getFileExtension(), ".mid");
        EXPECT_EQ (readBack (f).getNumTracks(), 2);
    }

    EXPECT_EQ (folder.getChildFile ("take.mid").loadFileAsString(), "mine") << "an existing file is never replaced";
    // The two are take.mid, which was there before the export, and the second dup.mid, which
    // clashes with the first.
    EXPECT_EQ (outcome.renamed, 2);
    EXPECT_NE (outcome.written[3], outcome.written[4]) << "both generations of one name arrive";
    EXPECT_TRUE (outcome.describe (folder).contains ("5 MIDI files written"));
}

TEST (GenerationMidiExport, AMissingFolderIsReportedAsAFailure)
{
    const auto outcome = GenerationMidiExport::exportToFolder (
        { generationNamed ("a") }, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("nowhere"), 44100.0);
    EXPECT_TRUE (outcome.written.isEmpty());
    EXPECT_EQ (outcome.failures.size(), 1);
}

TEST (GenerationMidiExport, DragFilesAreNumberedInAFreshPrivateFolder)
{
    juce::Array<Generation> list;
    for (int i = 0; i < 100; ++i)
        list.add (generationNamed (i == 0 ? "bass(alt).mid" : "g.mid"));

    const auto outcome = GenerationMidiExport::writeDragFiles (list, 44100.0);
    ASSERT_EQ (outcome.written.size(), 100);
    // Numbers are padded to two digits and grow to three at the hundredth file.
    EXPECT_EQ (outcome.written[0].getFileName(), "01_bass_alt_.mid");
    EXPECT_TRUE (outcome.written[99].getFileName().startsWith ("100_"));

    const auto folder = outcome.written[0].getParentDirectory();
    EXPECT_TRUE (folder.getFileName().startsWith (GenerationMidiExport::dragFolderPrefix));
    EXPECT_EQ (folder.getParentDirectory(), GenerationMidiExport::getDragRoot());

    const auto second = GenerationMidiExport::writeDragFiles ({ list[0] }, 44100.0);
    ASSERT_EQ (second.written.size(), 1);
    EXPECT_NE (second.written[0].getParentDirectory(), folder) << "every drag gets its own folder";
}

TEST (GenerationMidiExport, OldDragFoldersAreRemovedAndRecentOnesKept)
{
    const auto old = GenerationMidiExport::createDragFolder();
    ASSERT_NE (old, juce::File());
    old.getChildFile ("01_a.mid").replaceWithText ("x");
    // The date is set after the file is written, because adding a file to a folder can renew the
    // folder's modification time.
    old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2));
    const auto recent = GenerationMidiExport::createDragFolder();
    ASSERT_NE (recent, juce::File());

    GenerationMidiExport::removeOldDragFolders();
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.isDirectory());
}

/*
 * Covers MIDI files going into the piano roll by drop and out of it by drag. For the way in,
 * DropTarget holds a roll with a known two-note clip and records the refusal and load callbacks,
 * so a test can compare what the user was told with what was loaded. For the way out,
 * writeLoopFileForDrag() writes the loop to a private temporary folder, and the test reads that
 * file back with JUCE and compares its ticks.
 */
#include "ViewsTestSupport.h"

#include "helpers/TestHome.h"
#include "platform/PrivateFolder.h"
#include "ui/views/LoopMidiExport.h"

#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
struct Refusal
{
    juce::String title, message;
    int count = 0;
};

/** A roll that records what it tells the user and what it loads. */
struct DropTarget : SizedRoll
{
    DropTarget()
    {
        // Both callbacks hold a pointer to this object, so a DropTarget must stay where it was
        // built: those of a copy would still write to the first one.
        roll.setFileRefusedHandler ([this] (const juce::String& title, const juce::String& message)
        {
            refusal.title = title;
            refusal.message = message;
            ++refusal.count;
        });
        roll.setMidiFileLoadedHandler ([this] (const juce::MidiBuffer& midi, const juce::String& name)
        {
            loadedName = name;
            loadedEvents = midi.getNumEvents();
        });
        // The load handler is already in place here, yet loadedEvents stays -1 until a dropped
        // file loads: this call does not count as a load.
        roll.setMidiData (makeBuffer ({ { 60, 0, 2 }, { 64, 2, 2 } }), 44100.0, 0.0, 120.0);
    }

    void drop (const juce::StringArray& names)
    {
        // The drag enters before it drops, so the hover state is set and a test can check that the
        // drop clears it.
        roll.fileDragEnter (names, 10, 10);
        roll.filesDropped (names, 10, 10);
    }

    Refusal refusal;
    juce::String loadedName;
    int loadedEvents = -1;
};

juce::File fileNamed (const juce::String& name) { return home().getChildFile (name); }

juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
{
    auto file = fileNamed (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::File timecodeFile()
{
    // An ordinary one-note file except for its time format, so the refusal has no other cause.
    juce::MidiFile midi;
    orvantis::test::setTimecodeFormat (midi);
    midi.addTrack (makeSequence ({ { 60, 0, 1 } }));
    juce::MemoryOutputStream out;
    midi.writeTo (out, 1);
    return writeBytes ("timecode.mid", out.getMemoryBlock());
}
} // namespace

TEST (PianoRollFiles, UnusableFilesAreRefusedWithAReasonAndTheClipStays)
{
    struct Case { const char* what; std::function<juce::File()> make; const char* reason; };
    // Each file is made when its turn comes, by calling make. The broken one is given with its
    // length because its text holds zero bytes, at which a plain string would end; the 16 includes
    // the closing zero.
    const Case cases[] = {
        { "broken", [] { return writeBytes ("broken.mid", juce::MemoryBlock ("MThd\0\0\0\6garbage", 16)); }, "not a standard MIDI file" },
        { "empty", [] { return writeBytes ("empty.mid", {}); }, "empty" },
        { "timecode", timecodeFile, "SMPTE" },
        { "no notes", [] { auto f = fileNamed ("silent.mid"); writeMidiFile (f, {}); return f; }, "no notes" },
        { "missing", [] { return fileNamed ("gone.midi"); }, "could not be found" },
    };

    for (const auto& c : cases)
    {
        DropTarget target;
        const auto before = target.roll.getModel().getMidi();
        target.drop ({ c.make().getFullPathName() });

        EXPECT_EQ (target.refusal.count, 1) << c.what;
        EXPECT_EQ (target.refusal.title, "Cannot Load MIDI File");
        EXPECT_TRUE (target.refusal.message.contains (c.reason)) << c.what << ": " << target.refusal.message;
        EXPECT_EQ (target.loadedEvents, -1) << c.what;
        EXPECT_EQ (target.roll.getModel().getNotes().size(), 2) << "the phrase on screen is kept";
        EXPECT_FALSE (target.roll.isFileDragOver());
    }
}

TEST (PianoRollFiles, ADroppedFileBecomesTheClipRoundedUpToWholeBars)
{
    DropTarget target;
    const auto midi = fileNamed ("phrase.mid");
    // The last note runs from beat 4 to beat 5, past the end of the first bar. The tempo differs
    // from 120, so using it would show in the times below.
    ASSERT_TRUE (writeMidiFile (midi, { { 60, 0, 1 }, { 62, 1, 1 }, { 65, 4, 1 } }, 90.0));
    const auto text = fileNamed ("notes.txt");
    text.replaceWithText ("not MIDI");

    target.roll.fileDragEnter ({ text.getFullPathName(), midi.getFullPathName() }, 0, 0);
    EXPECT_TRUE (target.roll.isFileDragOver());
    EXPECT_EQ (target.roll.getDraggedFileName(), "phrase.mid");

    target.roll.filesDropped ({ text.getFullPathName(), midi.getFullPathName() }, 0, 0);
    EXPECT_EQ (target.refusal.count, 0);
    EXPECT_EQ (target.loadedName, "phrase");
    EXPECT_EQ (target.loadedEvents, 6);
    ASSERT_EQ (target.roll.getModel().getNotes().size(), 3);
    // Beat 4 at 120 BPM is 2.0 s; at the file's 90 it would be about 2.67 s.
    EXPECT_DOUBLE_EQ (target.roll.getModel().getNotes()[2].startTime, 2.0) << "the file's tempo is not used: 120 BPM without a host";
    // 5 beats round up to 8, and 8 * 0.5 s = 4.0 s.
    EXPECT_DOUBLE_EQ (target.roll.getModel().getLengthSeconds(), 4.0) << "five beats make two bars";
    EXPECT_DOUBLE_EQ (target.roll.getModel().getLoopEnd(), 4.0);
    EXPECT_FALSE (target.roll.isFileDragOver());
}

TEST (PianoRollFiles, OnlyTheFirstReadableOfSeveralFilesLoads)
{
    DropTarget target;
    const auto first = fileNamed ("first.mid");
    const auto second = fileNamed ("second.mid");
    ASSERT_TRUE (writeMidiFile (first, { { 70, 0, 1 } }));
    ASSERT_TRUE (writeMidiFile (second, { { 50, 0, 1 }, { 52, 1, 1 } }));

    // The timecode file is passed over without a message and the next one loads. Had the third
    // loaded as well, its name would have replaced "first".
    target.drop ({ timecodeFile().getFullPathName(), first.getFullPathName(), second.getFullPathName() });
    EXPECT_EQ (target.loadedName, "first");
    EXPECT_EQ (target.refusal.count, 0) << "a later file loaded, so nothing went wrong for the user";
    EXPECT_FALSE (target.roll.isInterestedInFileDrag ({ "/tmp/take.wav" }));
    EXPECT_TRUE (target.roll.isInterestedInFileDrag ({ "/tmp/take.wav", "/tmp/Take.MIDI" }));
}

TEST (PianoRollFiles, TheDraggedLoopIsAFreshFileThatJuceReadsBack)
{
    PianoRoll roll;
    // At 120 BPM the notes run from 1.0 to 1.5 s, 2.0 to 4.0 s and 3.0 to 3.5 s. The loop set
    // below, 1.0 to 2.5 s, holds the first whole, part of the second and nothing of the third.
    roll.setMidiData (makeBuffer ({ { 60, 2, 1 }, { 64, 4, 4 }, { 67, 6, 1 } }, 120.0), 44100.0, 4.0, 0.0);
    roll.getModel().setLoop (1.0, 2.5);

    const auto file = roll.writeLoopFileForDrag();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (orvantis::platform::isPrivateFolder (file.getParentDirectory()));
    EXPECT_EQ (file.getParentDirectory(), orvantis::platform::getPrivateTemporaryFolder (LoopMidiExport::folderName));
    EXPECT_TRUE (file.getFileName().startsWith ("orvantis_loop_export"));

    juce::MidiFile read;
    int format = -1;
    {
        juce::FileInputStream in (file);
        ASSERT_TRUE (read.readFrom (in, true, &format));
    }
    EXPECT_EQ (format, 1);
    EXPECT_EQ (read.getTimeFormat(), 480);
    ASSERT_EQ (read.getNumTracks(), 2);

    const auto& tempoTrack = *read.getTrack (0);
    ASSERT_GE (tempoTrack.getNumEvents(), 1);
    EXPECT_TRUE (tempoTrack.getEventPointer (0)->message.isTempoMetaEvent());
    EXPECT_NEAR (tempoTrack.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5, 1.0e-9) << "a tempo of 0 is written as 120";

    juce::Array<int> onTicks, offTicks;
    for (const auto* event : *read.getTrack (1))
    {
        if (event->message.isNoteOn())
            onTicks.add ((int) event->message.getTimeStamp());
        else if (event->message.isNoteOff())
            offTicks.add ((int) event->message.getTimeStamp());
    }
    // A tick is (seconds - 1.0) / 0.5 * 480: the starts at 1.0 and 2.0 s give 0 and 960, the ends
    // at 1.5 and 2.5 s give 480 and 1440.
    EXPECT_EQ (onTicks, juce::Array<int> ({ 0, 960 })) << "the notes from 1 s and 2 s, shifted by the loop start; the one from 3 s lies outside";
    EXPECT_EQ (offTicks, juce::Array<int> ({ 480, 1440 })) << "the long note is cut at the loop end";

    // A second drag never touches the file handed out first.
    juce::MemoryBlock firstBytes;
    ASSERT_TRUE (file.loadFileAsData (firstBytes));
    // Another loop start makes other contents, as the note at 1.0 s now falls on tick 960. Writing
    // to the first file again would therefore change its bytes.
    roll.getModel().setLoop (0.0, roll.getModel().getLoopEnd());
    const auto second = roll.writeLoopFileForDrag();
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_NE (second, file);
    juce::MemoryBlock nowBytes;
    ASSERT_TRUE (file.loadFileAsData (nowBytes));
    EXPECT_EQ (nowBytes, firstBytes);
}

TEST (PianoRollFiles, APlantedFileIsNeverOverwrittenAndAnEmptyLoopWritesNothing)
{
    const auto folder = orvantis::platform::getPrivateTemporaryFolder (LoopMidiExport::folderName);
    const auto planted = folder.getChildFile ("orvantis_loop_export.mid");
    ASSERT_TRUE (planted.replaceWithText ("someone else's"));

    PianoRoll roll;
    int drags = 0;
    roll.setExternalFileDragHandler ([&] (const juce::File&) { ++drags; });
    EXPECT_EQ (roll.writeLoopFileForDrag(), juce::File()) << "an empty roll has no loop to drag";

    roll.setMidiData (makeBuffer ({ { 60, 0, 1 } }), 44100.0, 0.0, 120.0);
    const auto file = roll.writeLoopFileForDrag();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_NE (file, planted);
    EXPECT_EQ (planted.loadFileAsString(), "someone else's");

    // The direct writes above did not call the handler; starting a drag on the handle does, once.
    roll.getDragHandle().onDragStart();
    EXPECT_EQ (drags, 1);
}

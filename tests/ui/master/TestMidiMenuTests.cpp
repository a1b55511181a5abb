/*
 * Exercises the test phrase menu against a real processor and piano roll. A fixture writes the
 * phrase files and points the folder setting at them; a menu result then picks a file, which is
 * read, installed as the master take and shown in the roll, with one length and loop for both. The
 * loading tests call handleResult directly, so no popup opens, and warnings are collected as text.
 * The folder setting has to be in place before the menu is built or a result handled.
 */
#include "ui/UiTestSupport.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/LogReader.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "helpers/TestPhraseFiles.h"
#include "ui/master/TestMidiMenu.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
struct MenuItemState
{
    juce::String label;
    int result = 0;
    bool enabled = false;
};

// Separators and headers are items to the iterator too, so a size of 12 also proves that the menu
// holds nothing but the phrase rows.
std::vector<MenuItemState> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemState> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().text, it.getItem().itemID, it.getItem().isEnabled });
    return items;
}

juce::File phraseHome()
{
    return home().getChildFile ("phrases");
}

/** A processor, its master roll and the menu, with the phrases written and the setting pointing at them. */
struct Menu
{
    // Passing false leaves the files and the folder setting alone, for a test that has stored a
    // setting of its own.
    explicit Menu (bool writePhrases = true)
    {
        if (writePhrases)
        {
            EXPECT_TRUE (writeTestPhrases (phraseHome()));
            setSetting ({}, "testMidiFolder", phraseHome().getFullPathName());
        }
        roll.setSize (800, 300);
        // Keeps the full text for comparison, so no dialog waits for a user. The lambda holds
        // `this`, so a Menu must stay where it was built.
        menu.showWarning = [this] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };
    }

    OrvantisAudioProcessor processor;
    PianoRoll roll;
    // Takes the processor and the roll, so it is declared after both and destroyed before them.
    TestMidiMenu menu { processor, roll };
    juce::StringArray warnings;
};

int eventsIn (const juce::MidiBuffer& buffer) { return buffer.getNumEvents(); }
} // namespace

// A result is the phrase's id plus one, since a popup menu returns 0 when it is dismissed. Results
// outside the table, here 0, 13 and -4, give an empty name.
TEST (TestMidiMenu, EveryResultNamesItsRowsFile)
{
    for (const auto& phrase : TestMidiMenu::getPhrases())
        EXPECT_EQ (TestMidiMenu::fileNameForResult (phrase.id + 1), juce::String (phrase.fileName)) << phrase.label;

    EXPECT_EQ (TestMidiMenu::fileNameForResult (2), "melody2.mid");
    EXPECT_EQ (TestMidiMenu::fileNameForResult (10), "bass1.mid");
    EXPECT_EQ (TestMidiMenu::fileNameForResult (0), "");
    EXPECT_EQ (TestMidiMenu::fileNameForResult (13), "");
    EXPECT_EQ (TestMidiMenu::fileNameForResult (-4), "");
}

TEST (TestMidiMenu, AnEmptyOrRelativeFolderSettingDisablesEveryItem)
{
    const juce::String settings[] = { "", "   ", "phrases", "./phrases", "../phrases/" };
    writeTestPhrases (phraseHome());
    // Even with the phrases in the working folder, a relative setting is not read.
    phraseHome().getParentDirectory().setAsCurrentWorkingDirectory();

    for (const auto& value : settings)
    {
        setSetting ({}, "testMidiFolder", value);
        Menu m (false);
        const auto items = itemsOf (m.menu.buildMenu());
        // Without a usable folder the rows stay, but disabled. An empty list would pass the loop
        // below, so the count is checked first.
        ASSERT_EQ (items.size(), 12u) << value;
        for (const auto& item : items)
            EXPECT_FALSE (item.enabled) << value << " " << item.label;
        EXPECT_EQ (TestMidiMenu::phraseFolderFor (value), juce::File()) << value;
    }

    EXPECT_EQ (TestMidiMenu::phraseFolderFor ("/somewhere"), juce::File ("/somewhere/Assets/MIDI"));
    // The home folder's short form names one folder wherever the host runs.
    EXPECT_EQ (TestMidiMenu::phraseFolderFor ("~/phrases"), phraseHome().getChildFile ("Assets/MIDI"));
}

TEST (TestMidiMenu, ItemsInTableOrderAreEnabledWhereTheirFileExists)
{
    Menu m;
    const auto folder = phraseHome().getChildFile ("Assets/MIDI");
    ASSERT_TRUE (folder.getChildFile ("drums2.mid").deleteFile());
    ASSERT_TRUE (folder.getChildFile ("chords3.mid").deleteFile());
    ASSERT_TRUE (folder.getChildFile ("chords3.mid").createDirectory());   // a folder is no phrase

    const auto items = itemsOf (m.menu.buildMenu());
    const juce::StringArray labels { "Bass 1", "Bass 2", "Bass 3", "Chords 1", "Chords 2", "Chords 3",
                                     "Drums 1", "Drums 2", "Drums 3", "Melody 1", "Melody 2", "Melody 3" };
    // Rows are sorted by label but keep the results of their ids: the first row, Bass 1, returns
    // 10, and the tenth, Melody 1, returns 1. A row's index cannot stand in for its result.
    const int results[] = { 10, 11, 12, 4, 5, 6, 7, 8, 9, 1, 2, 3 };

    ASSERT_EQ (items.size(), 12u);
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].label, labels[(int) i]);
        EXPECT_EQ (items[i].result, results[i]);
        EXPECT_EQ (items[i].enabled, items[i].label != "Drums 2" && items[i].label != "Chords 3") << items[i].label;
    }
}

TEST (TestMidiMenu, APhraseBecomesTheTakeWithMatchingLengthAndLoop)
{
    Menu m;
    // Reported before the load, because the phrase is installed at the host's 100 BPM and not at
    // the 90 of the earlier take.
    reportHostTempo (m.processor, 100.0);
    // A take from before, with its own length and loop in the saved state.
    m.processor.installMasterTake (makeBuffer ({ { 40, 0.0, 30.0 } }), 90.0);
    m.processor.setMasterInputTiming (30.0, 10.0, 20.0);

    // Records the order of the callbacks: onBeforeInstall comes first, and when onPhraseInstalled
    // runs the roll already has its new loop.
    std::vector<juce::String> calls;
    m.menu.onBeforeInstall = [&] { calls.push_back ("before"); };
    m.menu.onPhraseInstalled = [&] (const TestMidiMenu::LoadedPhrase& phrase, const TestMidiMenu::InstalledTake& take)
    {
        calls.push_back ("after " + phrase.file.getFileName());
        EXPECT_DOUBLE_EQ (take.loopEnd, m.roll.getModel().getLoopEnd());
    };

    m.menu.handleResult (2);   // "Melody 2"

    EXPECT_TRUE (m.warnings.isEmpty()) << m.warnings.joinIntoString ("\n");
    ASSERT_EQ (calls, (std::vector<juce::String> { "before", "after melody2.mid" }));

    const auto take = m.processor.copyMasterTake();
    EXPECT_EQ (countNoteOns (take), 16);
    EXPECT_EQ (m.processor.getRecordState(), RecordState::Stopped);
    EXPECT_DOUBLE_EQ (m.processor.getRecordingTempo(), 100.0);
    EXPECT_EQ (m.processor.getRecordedSamples(), take.getLastEventTime());

    // Eight beats at 100 BPM.
    EXPECT_EQ (m.roll.getModel().getNotes().size(), 16);
    EXPECT_NEAR (m.roll.getModel().getLengthSeconds(), 4.8, 0.05);
    const auto timing = m.processor.getMasterInputTiming();
    EXPECT_DOUBLE_EQ (timing.lengthSeconds, m.roll.getModel().getLengthSeconds());
    EXPECT_DOUBLE_EQ (timing.loopStartSeconds, m.roll.getModel().getLoopStart());
    EXPECT_DOUBLE_EQ (timing.loopEndSeconds, m.roll.getModel().getLoopEnd());
    // The old loop ran from 10 to 20 seconds, so an end below 10 shows that it was replaced.
    EXPECT_LT (timing.loopEndSeconds, 10.0);

    EXPECT_TRUE (logContains ("loadMidiFileFromPath: events=" + juce::String (eventsIn (take))
                              + " loopEnd=" + juce::String (m.roll.getModel().getLoopEnd(), 2) + "s"))
        << logMessages().joinIntoString ("\n");
}

TEST (TestMidiMenu, BassOneLoadsItsOwnFileAtTheProcessorsRate)
{
    Menu m;
    // Has to come before the load: the take is timed in samples at the processor's rate, and 24000
    // samples are 0.5 seconds only at 48 kHz.
    m.processor.prepareToPlay (48000.0, 512);
    m.menu.handleResult (10);

    EXPECT_TRUE (m.warnings.isEmpty());
    EXPECT_DOUBLE_EQ (m.roll.getModel().getSampleRate(), 48000.0);
    ASSERT_FALSE (m.roll.getModel().getNotes().isEmpty());
    EXPECT_EQ (m.roll.getModel().getNotes().getFirst().pitch, 36);
    // At 120 BPM and 48 kHz the second note starts one beat (24000 samples) in.
    EXPECT_NEAR (m.roll.getModel().getNotes()[1].startTime, 0.5, 0.001);
}

// Note 100 goes through a real block and gets no note-off, so a take is under way when the phrase
// is loaded. Loading must end the recording and leave the phrase's sixteen note-ons without that
// note.
TEST (TestMidiMenu, LoadingWhileRecordingReplacesTheTake)
{
    Menu m;
    orvantis::test::BlockDriver driver (m.processor);
    m.processor.startRecording();
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 100, (juce::uint8) 100), 10);
    driver.processBlock (block);
    ASSERT_EQ (m.processor.getRecordState(), RecordState::Recording);

    m.menu.handleResult (4);   // "Chords 1"

    EXPECT_EQ (m.processor.getRecordState(), RecordState::Stopped);
    const auto take = m.processor.copyMasterTake();
    EXPECT_EQ (countNoteOns (take), 16);
    for (const auto metadata : take)
        EXPECT_NE (metadata.getMessage().getNoteNumber(), 100);
}

// Tries a file that is gone, one that is not MIDI and a valid one without notes. The last two give
// the same Load Error. The one-note take installed at the start must survive them all.
TEST (TestMidiMenu, MissingAndUnreadableFilesAreReportedAndChangeNothing)
{
    Menu m;
    m.processor.installMasterTake (makeBuffer ({ { 40, 0.0, 1.0 } }), 120.0);
    bool installed = false;
    m.menu.onPhraseInstalled = [&] (const auto&, const auto&) { installed = true; };

    const auto folder = phraseHome().getChildFile ("Assets/MIDI");
    ASSERT_TRUE (folder.getChildFile ("melody3.mid").deleteFile());   // deleted after the menu opened
    m.menu.handleResult (3);

    ASSERT_TRUE (folder.getChildFile ("drums1.mid").replaceWithText ("not a MIDI file"));
    m.menu.handleResult (7);

    juce::MidiFile empty;
    empty.setTicksPerQuarterNote (480);
    empty.addTrack (juce::MidiMessageSequence());
    // FileOutputStream appends to an existing file, so the old phrase is deleted first; otherwise
    // its bytes would still lead the file and could be loaded.
    folder.getChildFile ("drums3.mid").deleteFile();
    {
        // The inner scope closes the stream, and so flushes it, before handleResult reads the
        // file.
        juce::FileOutputStream out (folder.getChildFile ("drums3.mid"));
        ASSERT_TRUE (empty.writeTo (out));
    }
    m.menu.handleResult (9);
    m.menu.handleResult (0);   // dismissed

    ASSERT_EQ (m.warnings.size(), 3);
    EXPECT_EQ (m.warnings[0], "File Not Found: Could not find MIDI file: " + folder.getChildFile ("melody3.mid").getFullPathName());
    EXPECT_EQ (m.warnings[1], "Load Error: Failed to read MIDI file: " + folder.getChildFile ("drums1.mid").getFullPathName());
    EXPECT_EQ (m.warnings[2], "Load Error: Failed to read MIDI file: " + folder.getChildFile ("drums3.mid").getFullPathName());
    EXPECT_FALSE (installed);
    EXPECT_EQ (countNoteOns (m.processor.copyMasterTake()), 1);
}

// With installPhrase set, the owner gets the phrase after its file has been read and returns what
// it installed. Here it passes the phrase on to installIntoTake, so the take still gets Bass 3's
// eight notes.
TEST (TestMidiMenu, TheOwnerCanInstallThePhraseItself)
{
    Menu m;
    juce::File received;
    m.menu.installPhrase = [&] (const TestMidiMenu::LoadedPhrase& phrase)
    {
        received = phrase.file;
        return TestMidiMenu::installIntoTake (m.processor, m.roll, phrase);
    };

    m.menu.handleResult (12);   // "Bass 3"
    EXPECT_EQ (received.getFileName(), "bass3.mid");
    EXPECT_EQ (countNoteOns (m.processor.copyMasterTake()), 8);
}

TEST (TestMidiMenu, ThePhrasesAreWhatTheirNamesSay)
{
    ASSERT_TRUE (writeTestPhrases (phraseHome()));
    const auto folder = phraseHome().getChildFile ("Assets/MIDI");

    for (const auto& phrase : TestMidiMenu::getPhrases())
    {
        const auto file = readMidiFile (folder.getChildFile (phrase.fileName));
        ASSERT_EQ (file.getNumTracks(), 2) << phrase.fileName;
        const auto& notes = *file.getTrack (1);
        EXPECT_GT (countNoteOns (notes), 0) << phrase.fileName;

        const juce::String name (phrase.fileName);
        for (const auto* holder : notes)
        {
            if (! holder->message.isNoteOn())
                continue;
            // Comparing the two conditions checks both directions: drum phrases must use channel
            // 10, and the others must not.
            EXPECT_EQ (holder->message.getChannel() == 10, name.startsWith ("drums")) << phrase.fileName;
            if (name.startsWith ("bass"))
            {
                EXPECT_LT (holder->message.getNoteNumber(), 48) << phrase.fileName;
            }
        }
    }
}

// Runs the Python script into a folder of its own and compares the result with what
// writeTestPhrases makes, so that the two writers cannot drift apart unnoticed.
TEST (TestMidiMenu, TheDevelopersScriptWritesTheSamePhrases)
{
    const auto python = juce::File ("/usr/bin/python3");
    if (! python.existsAsFile())
        GTEST_SKIP() << "no python3";

    const auto fromScript = home().getChildFile ("script");
    juce::ChildProcess script;
    ASSERT_TRUE (script.start (juce::StringArray { python.getFullPathName(), ORVANTIS_SOURCE_DIR "/scripts/write-test-phrases.py",
                                                   fromScript.getFullPathName() }));
    ASSERT_TRUE (script.waitForProcessToFinish (EventDeadline::milliseconds));
    ASSERT_EQ (script.getExitCode(), 0u);

    ASSERT_TRUE (writeTestPhrases (phraseHome()));

    // Turns a file into sorted text, a note being note/channel/velocity@start-end in ticks, with
    // tempo events added. Merging the tracks and sorting makes the comparison independent of track
    // layout and event order.
    auto notesOf = [] (const juce::File& file)
    {
        juce::StringArray notes;
        auto midi = readMidiFile (file);
        EXPECT_EQ (midi.getTimeFormat(), 480) << file.getFullPathName();
        juce::MidiMessageSequence all;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            all.addSequence (*midi.getTrack (t), 0.0);
        // The merged sequence holds copies of the events, so note-ons must be linked to their
        // note-offs again. One without a partner shows -1 as its end.
        all.updateMatchedPairs();
        for (const auto* holder : all)
            if (holder->message.isNoteOn())
                notes.add (juce::String (holder->message.getNoteNumber()) + "/" + juce::String (holder->message.getChannel()) + "/"
                           + juce::String (holder->message.getVelocity()) + "@" + juce::String (holder->message.getTimeStamp())
                           + "-" + juce::String (holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : -1.0));
            else if (holder->message.isTempoMetaEvent())
                notes.add ("tempo " + juce::String (holder->message.getTempoSecondsPerQuarterNote()));
        notes.sort (false);
        return notes;
    };

    for (const auto& phrase : TestMidiMenu::getPhrases())
        EXPECT_EQ (notesOf (fromScript.getChildFile ("Assets/MIDI").getChildFile (phrase.fileName)).joinIntoString (" "),
                   notesOf (phraseHome().getChildFile ("Assets/MIDI").getChildFile (phrase.fileName)).joinIntoString (" "))
            << phrase.fileName;
}

// The ChordFit tab's controls and inputs, on a real processor.

#include "ChordFitTestSupport.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using namespace orvantis::test::chordfit;

namespace
{
// Drives a ChordFitTab on a real processor by clicks, drops and dialog answers, and checks the
// labels, thumbnails, stored data and Generate button that result. Each test builds its own tab,
// whose alerts are collected as text in the order they appear instead of opening windows. Chords
// and melody come in separately, by drop, file dialog or recording, and Generate needs both. The
// two sides differ on failure: a bad chord file empties the reference, while an unreadable melody
// file leaves the former melody in place.
struct Rig
{
    Rig()
    {
        // The size comes first because dropOn and the geometry checks use the bounds that the
        // layout gives the controls.
        tab.setSize (450, 360);
        tab.setAlertPresenter ([this] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); });
    }

    void dropOn (ChordFitTab::ClickableDropZone& zone, const juce::StringArray& files)
    {
        // The zone's bounds are in the tab's coordinates, which the tab's drag callbacks take.
        const auto at = zone.getBounds().getCentre();
        tab.fileDragEnter (files, at.x, at.y);
        tab.filesDropped (files, at.x, at.y);
    }

    bool generateEnabled() { return tab.getPrimaryGenerateButton().isEnabled(); }

    // Declared before the tab, which is constructed from it, so it is built first and destroyed
    // after the tab.
    OrvantisAudioProcessor processor;
    ChordFitTab tab { processor };
    juce::StringArray alerts;
};

// Title and message joined by a colon, the form in which Rig collects an alert.
const juce::String chordFailure = "Failed to Load: Could not detect chords in the file.";
const juce::String melodyFailure = "Failed to Load: Could not read the MIDI file.";
} // namespace

TEST (ChordFitTab, AFreshTabHasItsDefaultsAndTheCardSectionOpensAndCloses)
{
    Rig rig;
    auto& tab = rig.tab;
    EXPECT_FALSE (rig.generateEnabled());
    EXPECT_EQ (tab.getPrimaryGenerateButton().getText(), "GENERATE");
    EXPECT_EQ (tab.getMappingModeCombo().getSelectedId(), 1);
    EXPECT_EQ (tab.getCountSelector().selectedCount, 1);
    EXPECT_EQ (tab.getChordSectionLabel().getText(), "CHORD REFERENCE");
    EXPECT_EQ (tab.getMelodySectionLabel().getText(), "MELODY TO TRANSFORM");
    // While the section is closed its label names the picked cards; once open it says optional
    // instead.
    EXPECT_EQ (tab.getAlgoSectionLabel().getText(), "POST-PROCESSING    None");
    ASSERT_EQ (tab.getNumAlgorithmCards(), 8);
    EXPECT_TRUE (tab.getAlgorithmCard (0).isSelected);
    EXPECT_FALSE (tab.getAlgorithmCard (0).isVisible());

    clickAt (tab.getAlgoToggle(), tab.getAlgoToggle().getLocalBounds().getCentre());
    EXPECT_TRUE (tab.isAlgoSectionExpanded());
    EXPECT_EQ (tab.getAlgoSectionLabel().getText(), "POST-PROCESSING (optional)");
    // Read from the layout, so the checks below concern the grid's shape and not its height in the
    // tab.
    const auto gridTop = tab.getAlgorithmCard (0).getY();
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (tab.getAlgorithmCard (i).isVisible());
        // Four cards to a row, 65 wide with a gap of 4, which gives the step of 69. Card 5 is
        // column 1 of row 1: x is 77 and y is gridTop + 69.
        EXPECT_EQ (tab.getAlgorithmCard (i).getBounds(), juce::Rectangle<int> (8 + 69 * (i % 4), gridTop + 69 * (i / 4), 65, 65)) << i;
    }
    // The fourth column ends at 8 + 3 * 69 + 65 = 280, so the button stands 4 to the right of the
    // grid.
    EXPECT_EQ (tab.getClearSelectionsButton().getBounds(), juce::Rectangle<int> (284, gridTop + 20, 16, 16));

    clickAt (tab.getAlgorithmCard (1), { 30, 30 }); // Shuffle
    clickAt (tab.getAlgorithmCard (4), { 30, 30 }); // Acid
    clickAt (tab.getAlgoToggle(), tab.getAlgoToggle().getLocalBounds().getCentre());
    // The none card drops out of the label once another card is picked, although it is still
    // selected.
    EXPECT_EQ (tab.getAlgoSectionLabel().getText(), "POST-PROCESSING    Shuffle, Acid");
    EXPECT_TRUE (tab.getAlgorithmCard (0).isSelected) << "the none card stays selected beside them";
    EXPECT_FALSE (tab.getAlgorithmCard (1).isVisible());
}

TEST (ChordFitTab, TheClearButtonDeselectsEveryCardAndTellsEach)
{
    Rig rig;
    auto& tab = rig.tab;
    clickAt (tab.getAlgoToggle(), tab.getAlgoToggle().getLocalBounds().getCentre());
    // Card 0 is selected from the start and stays so, hence eight cards are on after these seven
    // clicks.
    for (int i = 1; i < 8; ++i)
        clickAt (tab.getAlgorithmCard (i), { 30, 30 });

    int toldOff = 0;
    for (int i = 0; i < 8; ++i)
    {
        // The tab's own handler is copied and called from the wrapper; replacing it outright would
        // cut the tab off from the change being counted.
        auto previous = tab.getAlgorithmCard (i).onToggle;
        tab.getAlgorithmCard (i).onToggle = [&toldOff, previous] (bool on)
        {
            toldOff += on ? 0 : 1;
            previous (on);
        };
    }

    // triggerClick posts a message and returns at once, so the cards change only when the message
    // loop runs below.
    tab.getClearSelectionsButton().triggerClick();
    runMessageLoopUntil ([&] { return toldOff == 8; });
    EXPECT_EQ (toldOff, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE (tab.getAlgorithmCard (i).isSelected) << i;
    clickAt (tab.getAlgoToggle(), tab.getAlgoToggle().getLocalBounds().getCentre());
    // With the none card off as well there is no name to show, not even None.
    EXPECT_EQ (tab.getAlgoSectionLabel().getText(), "POST-PROCESSING");
}

TEST (ChordFitTab, ACountChipSelectsItselfAlone)
{
    Rig rig;
    auto& selector = rig.tab.getCountSelector();
    // The chips count from 1, so index 2 stands for a count of 3.
    clickAt (*selector.chips[2], { 5, 5 });
    EXPECT_EQ (selector.selectedCount, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (selector.chips[i]->selected, i == 2) << i;
    // Chips are 24 wide and 26 apart, so the fourth starts at 3 * 26 = 78.
    EXPECT_EQ (selector.chips[3]->getBounds(), juce::Rectangle<int> (78, 14, 24, 24));
}

TEST (ChordFitTab, FilesLoadedByDropFillLabelsThumbnailsAndEnableGenerate)
{
    Rig rig;
    auto& tab = rig.tab;
    rig.dropOn (tab.getChordDropZone(), { writeChordFile ("Chords.mid").getFullPathName() });
    EXPECT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
    EXPECT_EQ (tab.getChordDropZone().fileName, "Chords.mid");
    EXPECT_EQ (tab.getChordSectionLabel().getText(), "CHORD REFERENCE (4.0 bars)");
    EXPECT_EQ (tab.getChordThumbnail().notes.size(), 16);
    // The loop covers the whole file: 16 quarters of 480 ticks.
    EXPECT_DOUBLE_EQ (tab.getChordThumbnail().loopEnd, 7680.0);
    EXPECT_FALSE (rig.generateEnabled()) << "no melody yet";

    rig.dropOn (tab.getMelodyDropZone(), { writeMelodyFile ("Line.midi", 2).getFullPathName() });
    EXPECT_EQ (tab.getMelodyDropZone().fileName, "Line.midi");
    EXPECT_TRUE (tab.getMelodySectionLabel().getText().startsWith ("MELODY TO TRANSFORM (")) << tab.getMelodySectionLabel().getText();
    EXPECT_EQ (tab.getMelodyThumbnail().notes.size(), 16);
    EXPECT_TRUE (rig.generateEnabled());
    // The drop also ends the drag, so the zone may not stay marked.
    EXPECT_EQ (tab.getDragTarget(), ChordFitTab::noTarget);
    EXPECT_FALSE (tab.getMelodyDropZone().dragOver);

    // A press left of a filled zone's clear mark does nothing; on the mark it clears.
    auto& zone = tab.getMelodyDropZone();
    clickAt (zone, { zone.getWidth() - 30, zone.getHeight() / 2 });
    EXPECT_EQ (zone.fileName, "Line.midi");
    clickAt (zone, { zone.getWidth() - 10, zone.getHeight() / 2 });
    EXPECT_TRUE (zone.fileName.isEmpty());
    // Clearing has to reach the data and not just the zone: the sequence, label and thumbnail are
    // emptied, and Generate goes off because it lacks a melody.
    EXPECT_EQ (tab.getMelodySequence().getNumEvents(), 0);
    EXPECT_EQ (tab.getMelodySectionLabel().getText(), "MELODY TO TRANSFORM");
    EXPECT_EQ (tab.getMelodyThumbnail().notes.size(), 0);
    EXPECT_FALSE (rig.generateEnabled());
    EXPECT_EQ (tab.getChordData().chords.size(), 4u) << "the chords stay";
}

TEST (ChordFitTab, ADropGoesToTheZoneNearItElseToItsHalfOfTheTab)
{
    Rig rig;
    auto& tab = rig.tab;
    const auto chordZone = tab.getChordDropZone().getBounds();
    const auto melodyZone = tab.getMelodyDropZone().getBounds();
    // The next two points lie 5 beyond a zone's inner edge and rely on the zones being side by
    // side, chords on the left.
    ASSERT_LT (chordZone.getRight(), melodyZone.getX());

    EXPECT_EQ (tab.targetFor (chordZone.getRight() + 5, chordZone.getCentreY()), ChordFitTab::chordTarget);
    EXPECT_EQ (tab.targetFor (melodyZone.getX() - 5, melodyZone.getCentreY()), ChordFitTab::melodyTarget);
    // Near the bottom edge neither zone is close, so the half of the tab decides.
    EXPECT_EQ (tab.targetFor (tab.getWidth() - 20, tab.getHeight() - 10), ChordFitTab::melodyTarget);
    EXPECT_EQ (tab.targetFor (20, tab.getHeight() - 10), ChordFitTab::chordTarget);

    // The text file comes first and the MIDI extension is in capitals, so the tab has to look
    // through the list and ignore case.
    const juce::StringArray files { home().getChildFile ("notes.txt").getFullPathName(), writeChordFile ("UPPER.MID").getFullPathName() };
    home().getChildFile ("notes.txt").replaceWithText ("not midi");
    // One MIDI file in the list is enough for interest; the text file alone is not.
    EXPECT_TRUE (tab.isInterestedInFileDrag (files));
    EXPECT_FALSE (tab.isInterestedInFileDrag ({ home().getChildFile ("notes.txt").getFullPathName() }));

    // Entering over the chord zone marks it; moving to the melody zone moves the mark; leaving clears it.
    tab.fileDragEnter (files, chordZone.getCentreX(), chordZone.getCentreY());
    EXPECT_TRUE (tab.getChordDropZone().dragOver);
    tab.fileDragMove (files, melodyZone.getCentreX(), melodyZone.getCentreY());
    EXPECT_FALSE (tab.getChordDropZone().dragOver);
    EXPECT_TRUE (tab.getMelodyDropZone().dragOver);
    tab.fileDragExit (files);
    EXPECT_FALSE (tab.getMelodyDropZone().dragOver);
    EXPECT_EQ (tab.getDragTarget(), ChordFitTab::noTarget);

    // Only the MIDI file of the two is loaded.
    tab.filesDropped (files, chordZone.getRight() + 5, chordZone.getCentreY());
    EXPECT_EQ (tab.getChordDropZone().fileName, "UPPER.MID");
    EXPECT_TRUE (rig.alerts.isEmpty());
}

TEST (ChordFitTab, BadFilesOnTheChordZoneLeaveAnEmptyReferenceThatEveryViewShows)
{
    for (const auto& bad : badMidiFiles())
    {
        Rig rig;
        auto& tab = rig.tab;
        // Both inputs are loaded first, so that Generate is on and its going off can be seen.
        rig.dropOn (tab.getMelodyDropZone(), { writeMelodyFile ("melody.mid").getFullPathName() });
        rig.dropOn (tab.getChordDropZone(), { writeChordFile ("chords.mid").getFullPathName() });
        ASSERT_TRUE (rig.generateEnabled());

        rig.dropOn (tab.getChordDropZone(), { bad.getFullPathName() });
        // Exactly one alert: the two good drops before it raised none.
        EXPECT_EQ (rig.alerts, juce::StringArray { chordFailure }) << bad.getFileName();
        EXPECT_TRUE (tab.getChordData().chords.empty()) << bad.getFileName();
        EXPECT_GT (tab.getChordData().ticksPerQuarter, 0);
        EXPECT_GT (tab.getChordTicksPerQuarter(), 0);
        EXPECT_TRUE (tab.getChordDropZone().fileName.isEmpty()) << bad.getFileName();
        EXPECT_EQ (tab.getChordSectionLabel().getText(), "CHORD REFERENCE") << bad.getFileName();
        EXPECT_EQ (tab.getChordThumbnail().notes.size(), 0) << bad.getFileName();
        EXPECT_FALSE (rig.generateEnabled()) << bad.getFileName();
    }
}

TEST (ChordFitTab, AChordFileIsTakenUpToTheRollsLongestClipAndRefusedBeyondIt)
{
    // At the processor's 120 BPM the longest clip is 45 minutes: 1350 bars, 5400 beats. A file
    // is as long as its last event rounded up to whole bars, as the roll counts it.
    struct Case
    {
        double lastNoteEndBeats;
        bool taken;
    };
    // 5400 beats are 1350 bars of 2 seconds, 2700 seconds or 45 minutes, which is still taken. One
    // tick more, 1/480 of a beat, rounds up to 1351 bars and is refused, just like 5404 beats,
    // which are 1351 bars exactly.
    const Case cases[] = { { 5400.0, true }, { 5400.0 + 1.0 / 480.0, false }, { 5404.0, false } };

    for (const auto& c : cases)
    {
        Rig rig;
        auto notes = fourBarChordProgression();
        // Starts a beat before the wanted end and lasts one beat, so this note alone sets the
        // file's length.
        notes.push_back ({ 72, c.lastNoteEndBeats - 1.0, 1.0 });
        const auto file = home().getChildFile ("long-chords.mid");
        ASSERT_TRUE (writeMidiFile (file, notes));

        rig.dropOn (rig.tab.getChordDropZone(), { file.getFullPathName() });
        EXPECT_EQ (rig.tab.getChordData().chords.empty(), ! c.taken) << c.lastNoteEndBeats;
        if (c.taken)
        {
            EXPECT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
            EXPECT_EQ (rig.tab.getChordSectionLabel().getText(), "CHORD REFERENCE (1350.0 bars)");
        }
        else
        {
            EXPECT_EQ (rig.alerts,
                       juce::StringArray { "Failed to Load: It lasts longer than 45 minutes at this tempo, more than a phrase can be." })
                << c.lastNoteEndBeats;
            EXPECT_TRUE (rig.tab.getChordDropZone().fileName.isEmpty());
        }
    }
}

TEST (ChordFitTab, BadFilesOnTheMelodyZoneKeepTheMelodyANotesFreeOneEmptiesIt)
{
    for (const auto& bad : badMidiFiles())
    {
        Rig rig;
        auto& tab = rig.tab;
        rig.dropOn (tab.getChordDropZone(), { writeChordFile ("chords.mid").getFullPathName() });
        rig.dropOn (tab.getMelodyDropZone(), { writeMelodyFile ("melody.mid").getFullPathName() });
        // Kept to show after a refused drop that the old melody is still there.
        const auto events = tab.getMelodySequence().getNumEvents();
        ASSERT_GT (events, 0);

        rig.dropOn (tab.getMelodyDropZone(), { bad.getFullPathName() });
        EXPECT_GT (tab.getMelodyTicksPerQuarter(), 0) << bad.getFileName();
        if (bad.getFileName() == "no-notes.mid")
        {
            // It reads as a MIDI file, so it is the melody now: one without events to map.
            EXPECT_TRUE (rig.alerts.isEmpty());
            EXPECT_EQ (tab.getMelodySequence().getNumEvents(), 0);
            EXPECT_EQ (tab.getMelodySectionLabel().getText(), "MELODY TO TRANSFORM");
            EXPECT_FALSE (rig.generateEnabled());
            // The checks below describe a refusal, which this file doesn't get.
            continue;
        }

        EXPECT_EQ (rig.alerts, juce::StringArray { melodyFailure }) << bad.getFileName();
        EXPECT_EQ (tab.getMelodySequence().getNumEvents(), events) << bad.getFileName();
        EXPECT_EQ (tab.getMelodyDropZone().fileName, "melody.mid") << bad.getFileName();
        EXPECT_TRUE (rig.generateEnabled()) << bad.getFileName();
    }
}

TEST (ChordFitTab, TheLoadButtonsStartInTheLastImportFolderAndRememberTheNextOne)
{
    Rig rig;
    auto& tab = rig.tab;
    juce::String title;
    juce::File startFolder;
    std::function<void (const juce::File&)> answer;
    // Replaces the file dialog: it records what the tab asks for and keeps the callback, so the
    // test can answer later, as a user would. The locals are captured by reference and have to
    // outlive the clicks.
    tab.setFileChooserLauncher (
        [&] (const juce::String& t, const juce::File& folder, std::function<void (const juce::File&)> onChosen)
        {
            title = t;
            startFolder = folder;
            answer = std::move (onChosen);
        });

    clickAt (tab.getChordLoadButton(), { 5, 5 });
    EXPECT_EQ (title, "Select Chord Progression MIDI");
    // With no import folder saved yet, the user's music folder is the start.
    EXPECT_EQ (startFolder, juce::File::getSpecialLocation (juce::File::userMusicDirectory));

    const auto folder = home().getChildFile ("Imports");
    // The folder has to exist before the chord file is written into it.
    folder.createDirectory();
    const auto chords = writeChordFile ("Imports/chords.mid");
    answer (chords);
    EXPECT_EQ (tab.getChordDropZone().fileName, "chords.mid");
    // The folder is saved, not the file. The melody button below starts from it too, as both
    // inputs share the one setting.
    EXPECT_EQ (savedSetting ("ui", "lastMidiImportFolder").toString(), folder.getFullPathName());

    clickAt (tab.getMelodyLoadButton(), { 5, 5 });
    EXPECT_EQ (title, "Select Melody MIDI");
    EXPECT_EQ (startFolder, folder);
    answer (juce::File()); // cancelled
    EXPECT_TRUE (tab.getMelodyDropZone().fileName.isEmpty());
}

TEST (ChordFitTab, TheRecordingServesAsEitherInput)
{
    Rig rig;
    auto& tab = rig.tab;
    // With no take installed both buttons refuse, each with an alert of its own.
    clickAt (tab.getMelodyRecordButton(), { 5, 5 });
    clickAt (tab.getChordRecordButton(), { 5, 5 });
    EXPECT_EQ (rig.alerts,
               juce::StringArray ({ "No Recording: Please record some MIDI first.", "No Recording: Please record some MIDI first." }));
    rig.alerts.clear();

    // A take without events is no input.
    rig.processor.installMasterTake ({}, 120.0);
    clickAt (tab.getMelodyRecordButton(), { 5, 5 });
    clickAt (tab.getChordRecordButton(), { 5, 5 });
    // An empty take gets another message than a missing one.
    EXPECT_EQ (rig.alerts, juce::StringArray ({ "No MIDI Data: The recording is empty.", "No MIDI Data: The recording is empty." }));
    rig.alerts.clear();

    // Without a roll the whole take is read.
    rig.processor.installMasterTake (makeBuffer (fourBarChordProgression(), 120.0, rig.processor.getUsableSampleRate()), 120.0);
    ASSERT_EQ (rig.processor.getRecordState(), RecordState::Stopped);
    clickAt (tab.getChordRecordButton(), { 5, 5 });
    EXPECT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
    EXPECT_EQ (tab.getChordDropZone().fileName, "Recording");
    EXPECT_EQ (tab.getChordData().chords.size(), 4u);
    EXPECT_EQ (tab.getChordSectionLabel().getText(), "CHORD REFERENCE (4.0 bars)");

    clickAt (tab.getMelodyRecordButton(), { 5, 5 });
    EXPECT_EQ (tab.getMelodyDropZone().fileName, "Recording");
    // Sixteen notes, each with a note-on and a note-off.
    EXPECT_EQ (tab.getMelodySequence().getNumEvents(), 32);
    EXPECT_EQ (tab.getMelodyTicksPerQuarter(), 480);
    EXPECT_TRUE (rig.generateEnabled());

    // With the roll its loop is read, and its length is the inputs' length: a 2-second loop at
    // 120 BPM is one bar, however far the chords reach.
    PianoRoll roll;
    // The roll holds the same 8 seconds of chords, here at 44.1 kHz, so the shorter length below
    // can come only from the loop.
    roll.setMidiData (makeBuffer (fourBarChordProgression(), 120.0, 44100.0), 44100.0, 8.0, 120.0);
    roll.getModel().setLoop (0.0, 2.0);
    tab.pianoRoll = &roll;
    clickAt (tab.getChordRecordButton(), { 5, 5 });
    // The loop's 2 seconds are 4 beats at 120 BPM, 1920 ticks at 480. The label, the stored length
    // and the chord data's total must agree on it.
    EXPECT_EQ (tab.getChordSectionLabel().getText(), "CHORD REFERENCE (1.0 bars)");
    EXPECT_DOUBLE_EQ (tab.getChordLengthTicks(), 1920.0);
    EXPECT_EQ (tab.getChordData().totalLengthTicks, 1920);
    clickAt (tab.getMelodyRecordButton(), { 5, 5 });
    EXPECT_DOUBLE_EQ (tab.getMelodyLengthTicks(), 1920.0);
    EXPECT_EQ (tab.getMelodySectionLabel().getText(), "MELODY TO TRANSFORM (1.0 bars)");
    EXPECT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
}

TEST (ChordFitTab, HelpShowsItsLinesOverTheTab)
{
    Rig rig;
    auto& tab = rig.tab;
    tab.getHelpButton().triggerClick();
    // The overlay is added when the posted click is handled, so the test waits until it has a
    // parent.
    runMessageLoopUntil ([&] { return tab.getHelpOverlay().getParentComponent() != nullptr; });
    EXPECT_EQ (tab.getHelpOverlay().getParentComponent(), &tab);
    EXPECT_EQ (tab.getHelpOverlay().getBounds(), tab.getLocalBounds());
    EXPECT_TRUE (tab.getHelpOverlay().helpText.startsWith ("ChordFit transforms a melody to fit a chord progression.\n\n1. Load"));
    EXPECT_TRUE (tab.getHelpOverlay().helpText.contains ("\n   - Root Only: Maps all notes to chord root\n"));
    EXPECT_TRUE (tab.getHelpOverlay().links.empty());
}

/*
 * Opens the history overlay over a plain window and checks its layout, its cards, its trash button
 * and the ways it closes. OpenOverlay loads the stored history while it is built, so a test
 * writes, empties or damages the entries and their files before that. Clicks go straight to
 * mouseDown(), and an overlay without a parent component counts as closed.
 */
#include "ui/UiTestSupport.h"
#include "ViewsTestSupport.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/MidiHistoryFiles.h"
#include "settings/SettingsManager.h"
#include "ui/views/MidiHistoryOverlay.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** An overlay opened over a window of `width` x `height`. */
struct OpenOverlay
{
    explicit OpenOverlay (int width = 900, int height = 600)
    {
        window.setSize (width, height);
        window.addAndMakeVisible (overlay);
        overlay.setBounds (window.getLocalBounds());
        overlay.loadAllMidiData();
        // setBounds() has already laid the overlay out, but before the entries were loaded. The
        // panel's size depends on their number, so the layout is run again.
        overlay.resized();
    }

    void click (juce::Point<int> at) { overlay.mouseDown (mouseAt (overlay, at)); }

    // Declared before the overlay, so it is destroyed after it and outlives its child.
    juce::Component window;
    MidiHistoryOverlay overlay;
};
} // namespace

TEST (MidiHistoryOverlay, ThePanelGrowsByRowsOfFive)
{
    struct Case { int entries; int width, height; };
    // A column adds 140 to the width: 154 for one, 154 + 4 * 140 = 714 for five. A row adds 85 to
    // the height: 125 for one, 210 for two, and 125 + 3 * 85 = 380 for the four rows of 20
    // entries.
    const Case cases[] = { { 1, 154, 125 }, { 6, 714, 210 }, { 20, 714, 380 } };

    for (const auto& c : cases)
    {
        {
            // The settings outlast each turn of the loop, so the entries of the case before are
            // emptied out first. The lock is released at the closing brace, before writeHistory()
            // runs.
            auto* settings = SettingsManager::getInstance();
            const juce::ScopedLock lock (settings->getLock());
            settings->getConfigData().getDynamicObject()->setProperty ("midiHistory", juce::Array<juce::var>());
        }
        writeHistory (c.entries);

        OpenOverlay open;
        ASSERT_EQ (open.overlay.entries.size(), c.entries);
        EXPECT_EQ (open.overlay.panelBounds.getWidth(), c.width);
        EXPECT_EQ (open.overlay.panelBounds.getHeight(), c.height);
        EXPECT_EQ (open.overlay.panelBounds.getY(), 130);
        EXPECT_EQ (open.overlay.hasMidi.size(), c.entries);
        EXPECT_TRUE (open.overlay.hasMidi[0]);
    }
}

TEST (MidiHistoryOverlay, APanelTooTallMovesUpButNotAboveTen)
{
    writeHistory (20);
    // Twenty entries need a height of 380. From the usual 130 the panel would reach 510, so in a
    // window of 420 it moves up to 30 and ends 10 above the bottom. In 300 the same sum gives -90,
    // and the limit of 10 holds.
    OpenOverlay low (900, 420);
    EXPECT_EQ (low.overlay.panelBounds.getY(), 30);
    OpenOverlay tiny (900, 300);
    EXPECT_EQ (tiny.overlay.panelBounds.getY(), 10);
}

TEST (MidiHistoryOverlay, ChoosingACardHandsOverItsPhraseAndCloses)
{
    writeHistory (3);
    OpenOverlay open;
    juce::MidiBuffer chosen;
    MidiHistoryEntry chosenEntry;
    open.overlay.onMidiSelected = [&] (const juce::MidiBuffer& midi, const MidiHistoryEntry& entry)
    {
        chosen = midi;
        chosenEntry = entry;
    };

    open.click (open.overlay.entryBounds[1].getCentre());
    EXPECT_EQ (chosenEntry.noteCount, open.overlay.entries[1].noteCount);
    // Phrase and entry arrive as separate arguments; equal note counts show that they fit
    // together.
    EXPECT_EQ (countNoteOns (chosen), chosenEntry.noteCount);
    EXPECT_EQ (open.overlay.getParentComponent(), nullptr) << "closed";
}

TEST (MidiHistoryOverlay, AMissingOrHandEditedEntryLosesNothing)
{
    writeHistory (3);
    auto* settings = SettingsManager::getInstance();
    MidiHistoryFiles::getFile (settings->getHistoryCacheDir(), 1).deleteFile();
    MidiHistoryFiles::getFile (settings->getHistoryCacheDir(), 2).replaceWithText ("scribbled over");
    {
        // An entry edited by hand to tempo and rate 0: the file still converts.
        const juce::ScopedLock lock (settings->getLock());
        auto* first = settings->getConfigData()["midiHistory"].getArray()->getReference (0).getDynamicObject();
        first->setProperty ("tempo", 0.0);
        first->setProperty ("sampleRate", -1.0);
    }

    OpenOverlay open;
    // Damaged entries keep their place, so hasMidi, midiBuffers and missingReasons stay lined up
    // with entries by index.
    ASSERT_EQ (open.overlay.entries.size(), 3);
    EXPECT_TRUE (open.overlay.hasMidi[0]);
    EXPECT_GT (open.overlay.midiBuffers[0].getLastEventTime(), 0);
    EXPECT_FALSE (open.overlay.hasMidi[1]);
    EXPECT_EQ (open.overlay.missingReasons[1], "File missing");
    EXPECT_FALSE (open.overlay.hasMidi[2]);
    EXPECT_EQ (open.overlay.missingReasons[2], "Unreadable file");

    open.click (open.overlay.entryBounds[1].getCentre());
    EXPECT_NE (open.overlay.getParentComponent(), nullptr) << "a card without data keeps the overlay open";
}

TEST (MidiHistoryOverlay, TheTrashClearsAllButTheNewestOnTheSecondClick)
{
    writeHistory (4);
    OpenOverlay open;
    const auto trash = open.overlay.trashBounds.getCentre();

    open.click (trash);
    EXPECT_TRUE (open.overlay.trashArmed);
    EXPECT_EQ (open.overlay.entries.size(), 4);

    open.click (trash);
    EXPECT_FALSE (open.overlay.trashArmed);
    EXPECT_EQ (open.overlay.entries.size(), 1);
    // The list on screen, the stored history and the files on disk must shrink together.
    EXPECT_EQ (SettingsManager::getInstance()->getMidiHistory().size(), 1);
    const auto folder = SettingsManager::getInstance()->getHistoryCacheDir();
    EXPECT_TRUE (MidiHistoryFiles::getFile (folder, 0).existsAsFile());
    EXPECT_FALSE (MidiHistoryFiles::getFile (folder, 1).existsAsFile());
    EXPECT_TRUE (logContains ("Cleared MIDI history: 3 entries removed"));

    // With one entry left there is no trash button: a click there does nothing.
    open.click (trash);
    EXPECT_FALSE (open.overlay.trashArmed);
    EXPECT_EQ (open.overlay.entries.size(), 1);
}

TEST (MidiHistoryOverlay, TheArmedTrashDisarmsAfterItsDelay)
{
    writeHistory (2);
    OpenOverlay open;
    open.overlay.onTrashClicked();
    EXPECT_TRUE (open.overlay.trashArmed);
    // The delay passes while messages are handled, so the loop is run until the flag drops.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! open.overlay.trashArmed; }));
    EXPECT_EQ (open.overlay.entries.size(), 2);
}

TEST (MidiHistoryOverlay, EscapeAndOutsideClicksClose)
{
    OpenOverlay empty;
    EXPECT_TRUE (empty.overlay.entries.isEmpty());
    EXPECT_FALSE (empty.overlay.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (empty.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (empty.overlay.getParentComponent(), nullptr);

    writeHistory (1);
    OpenOverlay one;
    // With one entry the panel starts 130 from the top, so this point lies above it.
    one.click ({ 5, 5 });
    EXPECT_EQ (one.overlay.getParentComponent(), nullptr);
}

TEST (MidiHistoryOverlay, NamesAndNotesReadAsTheCardsShowThem)
{
    EXPECT_EQ (MidiHistoryOverlay::noteName (60), "C4");
    EXPECT_EQ (MidiHistoryOverlay::noteName (0), "C-1");
    // Sixteen characters fit whole. Of seventeen the first fifteen are kept, and the ellipsis, one
    // character in three bytes, makes sixteen again.
    EXPECT_EQ (MidiHistoryOverlay::badgeText ("exactly16chars!!"), "exactly16chars!!");
    EXPECT_EQ (MidiHistoryOverlay::badgeText ("seventeen chars!!"), juce::String (juce::CharPointer_UTF8 ("seventeen chars\xe2\x80\xa6")));
}

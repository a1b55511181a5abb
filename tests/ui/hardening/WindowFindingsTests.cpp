// The findings that reached the window (tests/fixtures/findings/): MIDI files whose last event
// lies far away, dropped on the piano roll or chosen with its load button, and hand-edited MIDI
// history entries whose card is clicked. Each once froze the window or converted a time beyond
// int; now a clip never exceeds the longest phrase the engine keeps.
#include "core/processor/PluginProcessor.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/master/LeftPanel.h"
#include "ui/master/TestMidiMenu.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/views/ClipLengthLimit.h"
#include "ui/views/MidiFileImport.h"
#include "ui/views/MidiHistoryOverlay.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
juce::File finding (const char* name)
{
    const auto file = juce::File (ORVANTIS_FINDINGS_DIR).getChildFile (name);
    EXPECT_TRUE (file.exists()) << file.getFullPathName();
    return file;
}

/** A roll of two notes that records what it tells the user. */
struct Roll
{
    Roll()
    {
        roll.setSize (865, 300);
        roll.setFileRefusedHandler (
            [this] (const juce::String& title, const juce::String& message)
            {
                refusedTitle = title;
                refusedMessage = message;
            });
        roll.setMidiData (makeBuffer ({ { 60, 0, 2 }, { 64, 2, 2 } }), 44100.0, 0.0, 120.0);
    }

    PianoRoll roll;
    juce::String refusedTitle, refusedMessage;
};
} // namespace

TEST (WindowFindings, AFileWhoseLastEventLiesBeyondTheLongestPhraseIsRefusedOnEveryWayIn)
{
    const char* files[] = { "far-note-2pow28.mid", "pianoroll-far-note-2pow16-ppq1.mid", "pianoroll-far-events-bar-overflow.mid" };

    for (const auto* name : files)
        for (const bool dropped : { true, false })
        {
            Roll r;
            const auto lengthBefore = r.roll.getModel().getLengthSeconds();
            const auto path = finding (name).getFullPathName();
            if (dropped)
                r.roll.filesDropped ({ path }, 10, 10);
            else
                EXPECT_FALSE (r.roll.loadFirstReadableMidiFile ({ path })) << name; // what the load button's chooser does

            EXPECT_EQ (r.refusedTitle, "Cannot Load MIDI File") << name;
            EXPECT_TRUE (r.refusedMessage.contains ("longer than 45 minutes")) << name << ": " << r.refusedMessage;
            EXPECT_DOUBLE_EQ (r.roll.getModel().getLengthSeconds(), lengthBefore) << name << ": the clip stays";
        }
}

TEST (WindowFindings, AClipFromElsewhereIsCutToTheLongestPhraseAtItsTempo)
{
    struct Case
    {
        double lastEventSeconds, givenLength, tempo, expectedLength;
    };
    const Case cases[] = {
        { 40000.0, 0.0, 120.0, 2700.0 },      // a length from the last event
        { 10.0, 1.0e9, 120.0, 2700.0 },       // a length handed over
        { 10.0, 1.0e9, 1000.0, 4096 * 0.24 }, // 4096 bars are shorter than 45 minutes here
        { 2600.0, 0.0, 120.0, 2600.0 },       // within the limit: kept
        { 10.0, 1.0e9, 2.0e9, 2700.0 },       // a tempo beyond belief counts as 120
    };

    for (const auto& c : cases)
    {
        Roll r;
        auto midi = makeBuffer ({ { 60, 0, 2 } });
        midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 62), (int) (c.lastEventSeconds * 44100.0));
        r.roll.setMidiData (midi, 44100.0, c.givenLength, c.tempo);

        EXPECT_NEAR (r.roll.getModel().getLengthSeconds(), c.expectedLength, 1.0e-6) << c.lastEventSeconds << " " << c.tempo;
        EXPECT_LE (r.roll.getModel().getLoopEnd(), c.expectedLength + 1.0e-6);
        EXPECT_LE (r.roll.getNoteArea().getWidth(), 900) << "zoomed to fit";
    }
}

TEST (WindowFindings, AHandEditedHistoryEntryIsReadThroughTheTimingLimitsWhenItsCardIsClicked)
{
    struct Case
    {
        const char* folder;
        double expectedTempo;
    };
    const Case cases[] = { { "history-entry-loopend-2e9", 120.0 }, { "history-entry-tempo-2e9", 120.0 } };

    for (const auto& c : cases)
    {
        auto* settings = SettingsManager::getInstance();
        const auto stored = finding (c.folder).getChildFile ("orvantis");
        const auto config = juce::JSON::parse (stored.getChildFile ("config.json"));
        settings->getConfigData().getDynamicObject()->setProperty ("midiHistory", config["midiHistory"]);
        ASSERT_TRUE (
            stored.getChildFile ("Cache/history/history_0.mid").copyFileTo (settings->getHistoryCacheDir().getChildFile ("history_0.mid")));

        OrvantisAudioProcessor processor;
        LeftPanel panel (processor);
        panel.setSize (450, 800);
        panel.showMidiHistoryOverlay(); // no editor around it: built, not shown
        auto* overlay = panel.getHistoryOverlay();
        ASSERT_NE (overlay, nullptr);

        // What a click on the first card hands over: the phrase the overlay read, and its entry.
        const auto entry = settings->getMidiHistory()[0];
        const auto phrase = MidiFileImport::read (settings->getHistoryCacheDir().getChildFile ("history_0.mid"), 120.0, 44100.0);
        ASSERT_TRUE (phrase.ok) << phrase.problem;
        overlay->onMidiSelected (phrase.midi, entry);

        const auto& model = panel.getPianoRoll().getModel();
        EXPECT_DOUBLE_EQ (model.getTempo(), c.expectedTempo) << c.folder;
        EXPECT_LE (model.getLengthSeconds(), 8.0) << c.folder << ": the phrase's own bars";
        EXPECT_LE (model.getLoopEnd(), model.getLengthSeconds()) << c.folder;
        EXPECT_LE (processor.copyMasterTake().getLastEventTime(), (int) (8.0 * processor.getUsableSampleRate())) << c.folder;
    }
}

TEST (WindowFindings, AGenerationOrTestPhraseReachingTheInputIsCutToTheLongestPhrase)
{
    auto farPhrase = makeBuffer ({ { 60, 0, 2 } });
    farPhrase.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 0);
    farPhrase.addEvent (juce::MidiMessage::noteOff (1, 62), 2000000000); // 12.6 hours at 44100 Hz

    for (const bool generation : { true, false })
    {
        OrvantisAudioProcessor processor;
        LeftPanel panel (processor);
        panel.setSize (450, 800);

        if (generation)
            panel.loadMidiFromGeneration (farPhrase, 44100.0, 120.0, 1.0e9);
        else
            TestMidiMenu::installIntoTake (processor, panel.getPianoRoll(), { {}, farPhrase, 44100.0, 120.0 });

        const auto& model = panel.getPianoRoll().getModel();
        EXPECT_NEAR (model.getLengthSeconds(), ClipLengthLimit::longestSeconds (model.getTempo()), 1.0e-6) << generation;
        EXPECT_LE (model.getLoopEnd(), model.getLengthSeconds()) << generation;
        EXPECT_LE (processor.getMasterInputTiming().lengthSeconds, model.getLengthSeconds()) << generation;
    }
}

TEST (WindowFindings, AChordFileWithTicksNearOrPast2Pow31IsRefusedByChordFitAndTakenAsAMelody)
{
    // Chords at tick 2.4e9, and notes left sounding from just below 2^31: read as the chord
    // reference they once converted and added beyond int.
    for (const auto* name : { "chordfit-chord-at-tick-2p4e9.mid", "chordfit-notes-left-sounding-below-2pow31.mid" })
    {
        OrvantisAudioProcessor processor;
        ChordFitTab tab (processor);
        tab.setSize (450, 360);
        juce::StringArray alerts;
        tab.setAlertPresenter ([&alerts] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); });

        const auto file = finding (name);
        tab.loadChordFile (file);
        ASSERT_EQ (alerts.size(), 1) << name;
        EXPECT_TRUE (alerts[0].startsWith ("Failed to Load: ")) << alerts[0];
        EXPECT_TRUE (alerts[0].contains ("longer than 45 minutes")) << alerts[0];
        EXPECT_TRUE (tab.getChordData().chords.empty()) << name;
        EXPECT_EQ (tab.getChordData().totalLengthTicks, 0) << name;
        EXPECT_EQ (tab.getChordSectionLabel().getText(), "CHORD REFERENCE") << name;

        // The melody side reads every tick as a double and maps in 64 bits.
        tab.loadMelodyFile (file);
        EXPECT_EQ (alerts.size(), 1) << name;
        EXPECT_GT (tab.getMelodySequence().getNumEvents(), 0) << name;
    }
}

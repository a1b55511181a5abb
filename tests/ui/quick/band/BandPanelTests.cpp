/*
 * Checks the Band tab from the outside: its texts and layout, how choices are stored and restored,
 * how the input type is detected, and what a generate click sends and does with the answer. The
 * tests reach the panel through an editor and act by clicks or direct calls. Where timing matters,
 * a held request takes the place of the real sender, so a test can change the panel between the
 * click and the answer. Choices live in a settings file shared by all tests here, which is why the
 * fixture clears them on both sides of a test.
 */
#include "BandTestSupport.h"
#include "helpers/BlockDriver.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/RightPanel.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Reads the file itself, not the settings manager, so a value that has only changed in memory does
// not count as saved. A missing level yields an empty value, and the callers then get their own
// fallback of -1.
juce::var savedArrangerChoices()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    return juce::JSON::parse (file.loadFileAsString()).getProperty ("algorithms", {}).getProperty ("arranger", {});
}

// The raw text, so that a rewrite of the file with any difference shows up, not just a changed
// choice.
juce::String configText()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("orvantis/config.json")
        .loadFileAsString();
}

juce::StringArray chipTexts (const ChipSelector& chips)
{
    juce::StringArray texts;
    for (const auto& chip : chips.chips)
        texts.add (chip->text);
    return texts;
}

/** Sends nothing: keeps the request and its completion for the test to answer. */
struct HeldRequest
{
    // The returned function keeps a pointer to this object, so the object must stay in place and
    // alive for as long as a request can be sent.
    GenerateRequestDispatcher::RequestSender sender()
    {
        return [this] (const juce::MidiBuffer& input, const juce::StringArray& ids, const juce::var& params,
                       GenerateRequestDispatcher::Completion onDone)
        {
            ++sent;
            inputEvents = input.getNumEvents();
            algorithmIds = ids;
            parameters = params;
            // Kept instead of called, so the panel stays in its generating state until the test
            // calls the completion itself. A second request replaces the first one's completion.
            completion = std::move (onDone);
        };
    }

    int sent = 0;
    int inputEvents = 0;
    juce::StringArray algorithmIds;
    juce::var parameters;
    GenerateRequestDispatcher::Completion completion;
};

// Builds an answer in the arranger's track order. The tempo is the one the tracks claim to be made
// at, which the panel needs to turn bars into seconds.
juce::Array<Generation> bandTracks (double tempo)
{
    juce::Array<Generation> tracks;
    for (const auto* label : { "Original", "Melody", "Bass", "Motif", "Drums" })
    {
        auto track = makeTestGeneration (label, juce::String ("Band: ") + label, "arranger");
        track.generationTempo = tempo;
        tracks.add (track);
    }
    tracks.getReference (3).midi.clear(); // a track without events still becomes a row
    return tracks;
}

// Clearing before a test guards against choices left by other tests, and clearing afterwards keeps
// this test's clicks from becoming the next one's defaults.
class BandPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { clearBandChoices(); }
    void TearDown() override { clearBandChoices(); }
};
} // namespace

TEST_F (BandPanelTest, AFirstStartShowsTheDefaultsTheTextsAndTheLayoutsPlaces)
{
    BandEditor e;
    auto& band = e.band();

    EXPECT_EQ (chipTexts (band.getInputTypeChips()), (juce::StringArray { "Chords", "Melody" }));
    EXPECT_EQ (chipTexts (band.getGenreChips()), (juce::StringArray { "House", "Techno", "HipHop", "Trap", "RnB" }));
    EXPECT_EQ (chipTexts (band.getBassPatternChips()), (juce::StringArray { "Mixed", "Roots", "Rolling", "Other" }));
    const auto choices = band.getChoices();
    EXPECT_EQ ((juce::StringArray { choices.genre, choices.energy, choices.chordPattern, choices.bassPattern }),
               (juce::StringArray { "House", "Mid", "Mixed", "Mixed" }));
    EXPECT_EQ (band.getInputTypeChips().getSelectedIndex(), 0);
    EXPECT_EQ (band.getStructureChips().getSelectedIndex(), 0);
    EXPECT_EQ (band.getPrimaryButton().getText(), "Generate Band (5 tracks)");
    EXPECT_EQ (band.getAutoDetectLabel().getText(), "auto-detected");
    EXPECT_EQ (band.getStatusLabel().getText(), "Record MIDI, select genre, click Generate");
    EXPECT_EQ (band.getBassPatternChips().chips[1]->getTooltip(), "Root notes, walking, or lowest notes");
    EXPECT_EQ (band.getHelpButton().getTooltip(), "Show Band mode help");

    band.setSize (500, 400);
    // The width of 500 less 16 at either side leaves 468. The 24 wide help button is taken off
    // before the 314 wide row is centred, so the row starts at 16 + 65 = 81 and the chips, behind
    // a 76 wide label column, at 157.
    EXPECT_EQ (band.getInputTypeChips().getBounds(), juce::Rectangle<int> (16 + (468 - 24 - 314) / 2 + 76, 8, 164, 36));
    EXPECT_EQ (band.getHelpButton().getBounds(), juce::Rectangle<int> (460, 8, 24, 36));
    EXPECT_EQ (band.getGenreChips().getY(), 52);
    EXPECT_EQ (band.getStructureChips().getY(), 105);
    EXPECT_EQ (band.getBassPatternChips().getY(), 237);
    EXPECT_EQ (band.getFirstSeparatorY(), 96);
    EXPECT_EQ (band.getSecondSeparatorY(), 281);
    EXPECT_EQ (band.getStatusLabel().getBounds(), juce::Rectangle<int> (16, 290, 468, 24));
    EXPECT_EQ (band.getPrimaryButton().getBounds(), juce::Rectangle<int> (16 + (468 - 240) / 2, 322, 240, 40));

    // Now 268 is left between the margins, while the genre row needs 76 + 298 = 374. Centring
    // gives 16 + (268 - 374) / 2 = -37, so the row begins outside the tab. In height, the button
    // would start at 322 of 330, and nothing usable remains for it.
    band.setSize (300, 330);
    EXPECT_EQ (band.getGenreChips().getX(), -37 + 76) << "a row wider than the tab is clipped, not shrunk";
    EXPECT_EQ (band.getGenreChips().getWidth(), 298);
    EXPECT_EQ (band.getPrimaryButton().getHeight(), 0) << "the button gets what is left of the height";
    EXPECT_EQ (band.getStatusLabel().getHeight(), 24);

    clickAt (band.getHelpButton(), { 5, 5 });
    EXPECT_EQ (band.getHelpOverlay().getParentComponent(), &band);
    EXPECT_TRUE (band.getHelpOverlay().helpText.startsWith ("Band mode generates a 5-track arrangement from your input."));
    EXPECT_TRUE (band.getHelpOverlay().helpText.endsWith ("Tracks auto-assign to Orvantis Receivers for multi-track playback."));
}

TEST_F (BandPanelTest, StoredChoicesComeBackHandEditedOnesAreIgnoredAndBuildingSavesNothing)
{
    auto& settings = *SettingsManager::getInstance();
    settings.setAlgorithmIntParam ("arranger", "structure", 1);
    settings.setAlgorithmIntParam ("arranger", "genre", 7);
    settings.setAlgorithmIntParam ("arranger", "energy", 2);
    settings.setAlgorithmIntParam ("arranger", "inputType", 1);
    {
        // The setter takes integers, so a text can only be put in through the raw configuration,
        // under the settings lock. The calls above have already created the "arranger" object that
        // is changed here.
        const juce::ScopedLock lock (settings.getLock());
        settings.getConfigData()["algorithms"]["arranger"].getDynamicObject()->setProperty ("bassPattern", "Rolling");
    }
    settings.save();
    // Taken after the save, so that a later difference can only come from the panel.
    const auto before = configText();

    OrvantisAudioProcessor processor;
    {
        // The inner scope matters: the panel's destructor runs before the file is compared, and
        // that is one of the places where choices get written.
        ArrangerPanel band (processor);
        EXPECT_EQ (band.getStructureChips().getSelectedIndex(), 1);
        EXPECT_EQ (band.getPrimaryButton().getText(), "Generate Song (5 tracks)");
        EXPECT_EQ (band.getGenreChips().getSelectedIndex(), 0) << "7 names no genre";
        EXPECT_EQ (band.getEnergyChips().getSelectedIndex(), 2);
        EXPECT_EQ (band.getBassPatternChips().getSelectedIndex(), 0) << "a text is no index";
        EXPECT_EQ (band.getInputTypeChips().getSelectedIndex(), 1);
        EXPECT_EQ (band.getInputType(), 1);
    }
    EXPECT_EQ (configText(), before) << "restoring the tab, and closing it unchanged, writes nothing";

    // The stored Melody holds until the first detection; chords in the input then choose Chords.
    BandEditor e;
    EXPECT_EQ (e.band().getInputType(), 1);
    e.loadPhrase (chordPhrase(), 8.0);
    e.band().updateAutoDetection();
    EXPECT_EQ (e.band().getInputTypeChips().getSelectedIndex(), 0);
    // The chip moved to 0 while the setting stayed 1, so a detection does not overwrite what the
    // user once picked.
    EXPECT_EQ (SettingsManager::getInstance()->getAlgorithmIntParam ("arranger", "inputType", -1), 1) << "a detected type is not stored";
}

TEST_F (BandPanelTest, ChoicesReachTheFileShortlyAfterAChangeAndWhenTheTabGoes)
{
    {
        BandEditor e;
        clickAt (*e.band().getGenreChips().chips[3], { 5, 5 });
        clickAt (*e.band().getStructureChips().chips[1], { 5, 5 });
        EXPECT_EQ (e.band().getPrimaryButton().getText(), "Generate Song (5 tracks)");
        // The save is delayed and needs the message loop. Both clicks came before it, so once the
        // genre is in the file the structure can be read without another wait.
        EXPECT_TRUE (runMessageLoopUntil ([] { return (int) savedArrangerChoices().getProperty ("genre", -1) == 3; }));
        EXPECT_EQ ((int) savedArrangerChoices().getProperty ("structure", -1), 1);

        // No message loop runs between this click and the closing brace, so the delayed save
        // cannot fire and the value has to be written while the editor is torn down.
        clickAt (*e.band().getBassPatternChips().chips[2], { 5, 5 });
    } // closed before the save was due

    EXPECT_EQ ((int) savedArrangerChoices().getProperty ("bassPattern", -1), 2);

    BandEditor reopened;
    EXPECT_EQ (reopened.band().getGenreChips().getSelectedText(), "Trap");
    EXPECT_EQ (reopened.band().getBassPatternChips().getSelectedText(), "Rolling");
}

TEST_F (BandPanelTest, TheInputTypeFollowsTheChordsUntilTheUserPicksOne)
{
    BandEditor e;
    auto& band = e.band();
    // A phrase without chords selects Melody, and the chord phrase below switches back, which
    // shows that detection works in both directions while nothing has been picked by hand.
    e.loadPhrase (melodyPhrase(), 4.0);
    band.updateAutoDetection();
    EXPECT_EQ (band.getInputTypeChips().getSelectedIndex(), 1);
    EXPECT_EQ (band.getInputType(), 1);

    e.loadPhrase (chordPhrase(), 8.0);
    ASSERT_FALSE (e.master().getPianoRoll().getModel().getChordSegments().empty());
    band.updateAutoDetection();
    EXPECT_EQ (band.getInputType(), 0);

    // Picks Melody while the roll still holds chords, so a detection that ignored the pick would
    // go back to Chords.
    clickAt (*band.getInputTypeChips().chips[1], { 5, 5 });
    band.updateAutoDetection();
    EXPECT_EQ (band.getInputType(), 1) << "the user's pick holds";
    EXPECT_EQ (band.getAutoDetectLabel().getText(), "auto-detected");
}

TEST_F (BandPanelTest, WithoutATakeOrWithAnEmptyLoopNothingIsSent)
{
    BandEditor e;
    HeldRequest held;
    e.band().setRequestSender (held.sender());

    // The first click has no take at all. The second has a take but a loop from 2.0 to 2.0, which
    // has no length. Each ends in its own alert, in this order, before the sender is reached or
    // the button disabled.
    e.band().onGenerateClicked();
    e.loadPhrase (chordPhrase(), 8.0);
    e.master().getPianoRoll().getModel().setLoop (2.0, 2.0);
    e.band().onGenerateClicked();

    EXPECT_EQ (e.alerts, (juce::StringArray { "No Recording", "Empty Loop Region" }));
    EXPECT_EQ (held.sent, 0);
    EXPECT_TRUE (e.band().getPrimaryButton().isEnabled());
}

TEST_F (BandPanelTest, TheCompletionUsesTheBarsAndStructureOfTheClick)
{
    BandEditor e;
    HeldRequest held;
    e.band().setRequestSender (held.sender());
    e.loadPhrase (chordPhrase(), 8.0);
    clickAt (*e.band().getStructureChips().chips[1], { 5, 5 });

    e.band().onGenerateClicked();
    ASSERT_EQ (held.sent, 1);
    EXPECT_EQ (held.algorithmIds, juce::StringArray ("arranger"));
    EXPECT_GT (held.inputEvents, 0);
    EXPECT_EQ (held.parameters["structure"].toString(), "Song");
    // The eight second loop is four bars at 120 BPM. A song has ten sub-phases of that length,
    // which makes 40 bars and 80 seconds.
    EXPECT_DOUBLE_EQ ((double) held.parameters["loopDurationSeconds"], 80.0);
    EXPECT_FALSE (e.band().getPrimaryButton().isEnabled());
    EXPECT_EQ (e.band().getStatusLabel().getText(), "Generating 40-bar arrangement (10 sub-phases)...");

    // While the arranger runs the user goes back to a loop and moves the loop region.
    clickAt (*e.band().getStructureChips().chips[0], { 5, 5 });
    // Both changes would give another length if the completion read the panel again: a loop of
    // four seconds is two bars, not 40.
    e.master().getPianoRoll().getModel().setLoop (0.0, 4.0);
    held.completion (bandTracks (120.0));

    auto& manager = e.processor.getGenerationManager();
    ASSERT_EQ (manager.getNumGenerations(), 5);
    for (const auto& track : manager.getGenerations())
    {
        EXPECT_TRUE (track.isSelectedForPlay);
        EXPECT_DOUBLE_EQ (track.loopEndTime, 80.0) << "40 bars at 120 BPM, as asked for";
    }
    // The button follows the structure chosen now, which is Loop, while the length of the tracks
    // follows the structure at the click.
    EXPECT_EQ (e.band().getPrimaryButton().getText(), "Generate Band (5 tracks)");
    EXPECT_TRUE (e.band().getPrimaryButton().isEnabled());
    // The Motif track has no events and is left out of the count, though it was added and ticked
    // like the others. The escaped bytes are a dash in UTF-8 and need the explicit conversion.
    EXPECT_EQ (e.band().getStatusLabel().getText(), juce::String::fromUTF8 ("4 tracks generated \xe2\x80\x94 click Play Sel to preview"));
    EXPECT_EQ (e.processor.getArmedGenerationId(), manager.getGenerations()[0].id);
    EXPECT_TRUE (logContains ("ArrangerPanel: Received 5 tracks, 4 successful"));
    EXPECT_TRUE (logContains ("ArrangerPanel: 4 tracks, 40 bars, loopEnd=80.000s recTempo=120.0 genTempo=120.0"));

    // The next arrangement deselects the last one; an empty answer only says so.
    e.band().onGenerateClicked();
    // A bar of four beats lasts 240 / tempo seconds, so two bars at the tracks' 100 BPM take 4.8
    // seconds. The structure is Loop by now, so no factor of ten applies.
    held.completion (bandTracks (100.0));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (manager.getGenerations()[i].isSelectedForPlay, i >= 5) << i;
    EXPECT_DOUBLE_EQ (manager.getGenerations()[9].loopEndTime, 2 * 240.0 / 100.0) << "the two bars of the moved loop at the tracks' tempo";

    e.band().onGenerateClicked();
    // An empty answer must end the request without touching the list, so there are still ten rows
    // and the second arrangement remains ticked.
    held.completion ({});
    EXPECT_EQ (e.band().getStatusLabel().getText(), "Generation failed");
    EXPECT_EQ (e.alerts, juce::StringArray ("Generation Failed"));
    EXPECT_EQ (manager.getNumGenerations(), 10);
    EXPECT_TRUE (manager.getGenerations()[9].isSelectedForPlay) << "existing selections stay";
}

TEST_F (BandPanelTest, AnArrangementOfTheRealArrangerArrivesAsFiveRowsWithTheFirstArmed)
{
    BandEditor e;
    reportHostTempo (e.processor, 120.0);
    e.loadPhrase (chordPhrase(), 8.0);
    // A ticked row from before the arrangement, needed to show that the new band clears older
    // selections and that arming goes to its first track and not to the first row of the list.
    auto earlier = makeTestGeneration ("earlier");
    earlier.isSelectedForPlay = true;
    e.processor.getGenerationManager().addGeneration (earlier);

    ASSERT_TRUE (e.generate());
    ASSERT_TRUE (e.alerts.isEmpty()) << e.alerts.joinIntoString (", ");

    const auto& list = e.processor.getGenerationManager().getGenerations();
    ASSERT_EQ (list.size(), 6);
    EXPECT_FALSE (list[0].isSelectedForPlay);
    juce::StringArray types;
    for (int i = 1; i < list.size(); ++i)
    {
        types.add (list[i].transformationType);
        EXPECT_EQ (list[i].algorithmName, "arranger");
        EXPECT_TRUE (list[i].isSelectedForPlay);
        EXPECT_DOUBLE_EQ (list[i].loopEndTime, 8.0);
        // The loop bounds are kept with the track because regeneration cuts the same input out of
        // the take again.
        EXPECT_DOUBLE_EQ ((double) list[i].parameters["inputLoopEnd"], 8.0);
        EXPECT_GT (list[i].midi.getNumEvents(), 0) << list[i].transformationType;
    }
    EXPECT_EQ (types, (juce::StringArray { "Band: Original", "Band: Melody", "Band: Bass", "Band: Motif", "Band: Drums" }));
    EXPECT_EQ (e.processor.getArmedGenerationId(), list[1].id);
    EXPECT_EQ (e.editor->getRightPanel().generationsTable.getNumRows(), 6);
}

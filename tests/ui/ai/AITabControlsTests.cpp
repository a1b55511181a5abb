// The AI tab's controls and their settings, the aids around its request editor, the cleaning of
// an answer, the names of its results and the post-processing test.

#include "AITabTestSupport.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/MidiFixtures.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ai/AIAnswerReader.h"
#include "ui/ai/AIPromptAids.h"
#include "ui/ai/AIResultNaming.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
SettingsManager& settings()
{
    return *SettingsManager::getInstance();
}

// Writes a top-level key straight into the in-memory configuration. The settings' lock is held
// until the function returns, so the object is not changed while other code holding the lock reads
// it. Tests call this before they build the tab that should see the value.
void setRoot (const juce::String& key, const juce::var& value)
{
    const juce::ScopedLock lock (settings().getLock());
    settings().getConfigData().getDynamicObject()->setProperty (key, value);
}

// The returned var takes a counted reference to the new object, which is why nothing here deletes
// it.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty (name, value);
    return juce::var (o);
}

// With all six toggles off, a test of the reader sees its own limits on the note count, not the
// effect of a cleaning stage that drops or changes notes.
PostProcessConfig everyStageOff()
{
    PostProcessToggles off;
    off.quantize = off.clampPitch = off.enforceKey = off.limitPolyphony = off.clampDuration = off.trimToLength = false;
    return AIAnswerReader::answerConfig (off, false, {}, 120.0, 0.0);
}
} // namespace

TEST (AITabControls, TheCountAndTheBoldnessComeFromTheSettingsAndGoBackToTheFile)
{
    struct Case
    {
        int stored;
        int shown;
    };
    // The stored count is held to 1 to 6: 0 and -3 rise to 1, 9 falls to 6, and 4 passes
    // unchanged.
    for (const auto c : { Case { 0, 1 }, Case { -3, 1 }, Case { 4, 4 }, Case { 9, 6 } })
    {
        // Stored before the tab is built, with a fresh tab for each case, so the value under test
        // is the one found at construction.
        settings().setAlgorithmIntParam ("ai2", "variationCount", c.stored);
        AIPromptTab tab;
        EXPECT_EQ (tab.getVariationCount(), c.shown) << c.stored;
        // Chips are indexed from 0 and counts from 1, so a count of 4 lights chip 3.
        EXPECT_TRUE (tab.getVariationSelector().getChip (c.shown - 1).selected);
    }

    AIPromptTab tab;
    EXPECT_DOUBLE_EQ (tab.getBoldnessSlider().getValue(), 50.0) << "no stored boldness";
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // saved value can be read on the next line without running the message loop.
    tab.getBoldnessSlider().setValue (73.0, juce::sendNotificationSync);
    // The slider works in doubles, so the type is checked as well as the value: 73.0 has to be
    // stored as the integer 73.
    EXPECT_TRUE (savedSetting ("ui", "ai2Boldness").isInt());
    EXPECT_EQ ((int) savedSetting ("ui", "ai2Boldness"), 73);

    auto& chip = tab.getVariationSelector().getChip (4);
    chip.mouseDown (mouseAt (chip, { 4, 4 }));
    EXPECT_EQ (tab.getVariationCount(), 5);
    EXPECT_EQ ((int) savedSetting ("algorithms", "ai2")["variationCount"], 5);
    EXPECT_FALSE (tab.getVariationSelector().getChip (3).selected);
}

TEST (AITabControls, TheLayoutPlacesTheBottomRowAndShowsTheTestButtonsOnlyWhenAsked)
{
    for (const bool testControls : { false, true })
    {
        setRoot ("showTestControls", testControls);
        AIPromptTab tab;
        tab.setSize (426, 400);
        // The width inside a 12 px margin on each side: 426 - 24 = 402, which puts the right edge
        // of the content at 12 + 402 = 414.
        const int E = 426 - 24;

        EXPECT_EQ (tab.getShowPromptButton().isVisible(), testControls);
        EXPECT_EQ (tab.getPassthroughButton().isVisible(), testControls);
        // The selector's own y is used in the expected rectangle, so only its x, width and height
        // are really checked.
        EXPECT_EQ (tab.getVariationSelector().getBounds(), juce::Rectangle<int> (12, tab.getVariationSelector().getY(), 76, 50));
        // The selector ends at 12 + 76 = 88, and a gap of 8 px follows.
        EXPECT_EQ (tab.getGenerateButton().getX(), 96);
        EXPECT_EQ (tab.getGenerateButton().getHeight(), 36);
        if (testControls)
        {
            // The row is checked from the right: Bypass LLM ends at 414, the prompt button ends 4
            // px before it, and Generate takes what is left after a further 8 px. Without the test
            // buttons Generate reaches 414 itself.
            EXPECT_EQ (tab.getPassthroughButton().getRight(), 12 + E) << "Bypass LLM rightmost";
            EXPECT_EQ (tab.getShowPromptButton().getRight(), tab.getPassthroughButton().getX() - 4);
            EXPECT_EQ (tab.getGenerateButton().getRight(), tab.getShowPromptButton().getX() - 8);
        }
        else
        {
            EXPECT_EQ (tab.getGenerateButton().getRight(), 12 + E);
        }

        // Quick ideas and genres: equal widths, 4 px apart.
        const int n = tab.getNumGenreButtons();
        // The n - 1 gaps are taken off before the integer division. Six chips, for example, would
        // give (402 - 20) / 6 = 63, with the odd pixels left over at the right end.
        EXPECT_EQ (tab.getGenreButton (0).getWidth(), (E - 4 * n + 4) / n);
        EXPECT_EQ (tab.getGenreButton (1).getX(), tab.getGenreButton (0).getRight() + 4);
        EXPECT_EQ (tab.getPromptEditor().getHeight(), 60);
        EXPECT_EQ (tab.getClearButton().getBounds(), juce::Rectangle<int> (12 + E - 22, tab.getPromptEditor().getY(), 22, 18));
    }
}

TEST (AITabControls, AGenreChipLightsAloneAndTheHelpSpeaksOfNoDropdown)
{
    AIPromptTab tab;
    tab.setSize (426, 400);
    EXPECT_EQ (tab.getSelectedGenre(), "None");
    // triggerClick only posts the click, so the pending messages must run before its effect can be
    // checked.
    tab.getGenreButton (1).triggerClick();
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (tab.getSelectedGenre(), "House");
    // Every chip is visited, not just the clicked one, so a chip that stays lit from an earlier
    // selection fails the test. The toggle state and the colour are checked apart because either
    // could change without the other.
    for (int i = 0; i < tab.getNumGenreButtons(); ++i)
    {
        auto& chip = tab.getGenreButton (i);
        EXPECT_EQ (chip.getToggleState(), i == 1) << i;
        EXPECT_EQ (chip.findColour (juce::TextButton::buttonColourId).getARGB(), i == 1 ? 0xff3d3d3du : 0xff2a2a2au);
    }

    EXPECT_FALSE (AIPromptTab::helpText().containsIgnoreCase ("dropdown"));
    tab.getHelpButton().triggerClick();
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (tab.getHelpOverlay().getParentComponent(), &tab);
    EXPECT_TRUE (tab.getHelpOverlay().helpText.startsWith ("AI/LLM Generation Help\n\nCONFIGURATION:"));
}

TEST (AITabControls, TheChipsAreDrawnInTheColoursTheSelectionGivesThem)
{
    // Declared before the tab so that it is destroyed after it; the tab must not be left pointing
    // at a look that is gone.
    OrvantisLookAndFeel theme; // the window's, as the master panel gives it to the tab
    AIPromptTab tab;
    tab.setLookAndFeel (&theme);
    tab.setSize (426, 400);
    tab.getGenreButton (2).triggerClick();
    ASSERT_TRUE (runPendingMessages());

    // Takes the lowest channel of each pixel and returns the highest of those. Only pixels near
    // white or light grey score high: the orange 0xffff8c00 counts as 0, so a coloured outline or
    // tint is not mistaken for bright text.
    const auto brightestText = [] (const juce::Image& image)
    {
        int brightest = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                brightest = juce::jmax (brightest, (int) juce::jmin (c.getRed(), c.getGreen(), c.getBlue()));
            }
        return brightest;
    };

    for (int i = 0; i < tab.getNumGenreButtons(); ++i)
    {
        SCOPED_TRACE (AIPromptTab::genres[i]);
        const auto selected = i == 2;
        const auto shot = render (tab.getGenreButton (i));
        // Left of the text, inside the outline.
        const auto face = shot.getPixelAt (4, shot.getHeight() / 2);
        // The selected face is the lit grey under a translucent orange, about 119, 84, 42 in red,
        // green and blue. The tolerance of 2 per channel below leaves room for rounding in the
        // blend.
        const auto expectedFace = selected ? juce::Colour (0xff3d3d3d).overlaidWith (juce::Colour (0x4cff8c00)) : juce::Colour (0xff2a2a2a);
        EXPECT_NEAR (face.getRed(), expectedFace.getRed(), 2);
        EXPECT_NEAR (face.getGreen(), expectedFace.getGreen(), 2);
        EXPECT_NEAR (face.getBlue(), expectedFace.getBlue(), 2);
        EXPECT_EQ (face.getAlpha(), 0xff);

        // The text's strongest pixels: white on the selected chip, never past 0xffe0e0e0 on the others.
        if (selected)
            EXPECT_GE (brightestText (shot), 0xfa);
        else
            EXPECT_LE (brightestText (shot), 0xe1);
    }
    // The look is detached while it still exists, before the locals are destroyed.
    tab.setLookAndFeel (nullptr);
}

TEST (AITabControls, QuickIdeasComeFromTheSettingsOrTheSevenBuiltInOnes)
{
    struct Case
    {
        const char* name;
        juce::var stored;
        juce::StringArray labels;
    };
    // Entries that are not objects are skipped. When none is usable the built-in seven appear, but
    // a single usable entry replaces them all, as the last case shows.
    const Case cases[] = {
        { "missing", juce::var(), { "Chord", "Bass", "Rhythm", "Simplify", "Jazzy", "Funky", "Arpeggio" } },
        { "texts only", juce::Array<juce::var> { "a", "b" }, { "Chord", "Bass", "Rhythm", "Simplify", "Jazzy", "Funky", "Arpeggio" } },
        { "one without a prompt", juce::Array<juce::var> { object ({ { "label", "Only" } }), "skipped" }, { "Only" } },
    };
    for (const auto& c : cases)
    {
        setRoot ("ai2QuickIdeas", c.stored);
        AIPromptTab tab;
        juce::StringArray labels;
        for (int i = 0; i < tab.getNumQuickIdeaButtons(); ++i)
            labels.add (tab.getQuickIdeaButton (i).getButtonText());
        EXPECT_EQ (labels, c.labels) << c.name;
    }

    // The last case's idea has an empty prompt: on an empty editor it leaves it empty.
    AIPromptTab tab;
    tab.getQuickIdeaButton (0).triggerClick();
    ASSERT_TRUE (runPendingMessages());
    EXPECT_TRUE (tab.getPromptText().isEmpty());

    // Whitespace at the end of the request is dropped before the comma is added, and a request of
    // blanks alone counts as empty, so the idea never starts with a stray comma.
    EXPECT_EQ (AIPromptAids::withIdea ("Hello  \n", "Create bassline"), "Hello, Create bassline");
    EXPECT_EQ (AIPromptAids::withIdea ("  ", "Create bassline"), "Create bassline");
}

TEST (AITabControls, RecentRequestsKeepTwentyNewestFirstAndTheirMenuShortensLongOnes)
{
    auto& store = settings();
    // One more than the list holds, so that "request 1" has to fall off the end.
    for (int i = 1; i <= 21; ++i)
        AIPromptAids::rememberPrompt (store, "request " + juce::String (i));
    auto recent = AIPromptAids::readRecentPrompts (store);
    ASSERT_EQ (recent.size(), 20);
    EXPECT_EQ (recent[0], "request 21");
    EXPECT_EQ (recent[19], "request 2") << "the oldest dropped";

    AIPromptAids::rememberPrompt (store, "request 10");
    recent = AIPromptAids::readRecentPrompts (store);
    EXPECT_EQ (recent.size(), 20);
    EXPECT_EQ (recent[0], "request 10");
    // The search starts at index 1, past the entry just moved to the front, so any hit would be a
    // second copy.
    EXPECT_EQ (recent.indexOf ("request 10", false, 1), -1) << "moved, not repeated";
    EXPECT_EQ (savedSetting ({}, "recentAI2Prompts")[0].toString(), "request 10");

    // The two sides of the limit: 60 characters stay whole, while 61 are cut to 57 plus three
    // dots, which makes 60 again.
    const auto sixty = juce::String::repeatedString ("x", 60), sixtyOne = juce::String::repeatedString ("y", 61);
    EXPECT_EQ (AIPromptAids::menuText (sixty), sixty);
    EXPECT_EQ (AIPromptAids::menuText (sixtyOne), juce::String::repeatedString ("y", 57) + "...");
    const auto menu = AIPromptTab::makeHistoryMenu ({ sixtyOne, "short" });
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    // Item ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_EQ (items.getItem().text, juce::String::repeatedString ("y", 57) + "...");
}

TEST (AITabControls, WithoutRecentRequestsTheHistoryButtonSaysSo)
{
    AIPromptTab tab;
    juce::StringArray alerts;
    // Collects the alert as text instead of showing a box. The test needs the stored list of
    // recent requests to be empty at this point.
    tab.showAlert = [&alerts] (const juce::String& title, const juce::String& message, juce::MessageBoxIconType)
    { alerts.add (title + ": " + message); };
    tab.getHistoryButton().triggerClick();
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (alerts, juce::StringArray ("No History: No recent prompts. Generate something first!"));
}

TEST (AITabControls, InspireMeWritesATechniqueAMoodAndAComplexityAndClearCannotBeUndone)
{
    AIPromptTab tab;
    // Text that is there beforehand shows that the button replaces the request; an appended idea
    // would match no combination below.
    tab.getPromptEditor().setText ("old text", true);
    for (int round = 0; round < 20; ++round)
    {
        tab.getInspireButton().triggerClick();
        ASSERT_TRUE (runPendingMessages());
        const auto text = tab.getPromptText();
        // The test does not know which entries are picked, so it accepts any technique, mood and
        // complexity as long as they stand in that order, joined by commas.
        bool matched = false;
        for (const auto& technique : AIPromptAids::techniques())
            for (const auto& mood : AIPromptAids::moods())
                for (const auto& complexity : AIPromptAids::complexities())
                    matched = matched || text == technique + ", " + mood + ", " + complexity;
        EXPECT_TRUE (matched) << text;
        EXPECT_EQ (tab.getPromptEditor().getCaretPosition(), text.length());
    }

    tab.getClearButton().triggerClick();
    ASSERT_TRUE (runPendingMessages());
    EXPECT_TRUE (tab.getPromptText().isEmpty());
    // An undo step left behind by the clearing would bring the old request back here.
    tab.getPromptEditor().undo();
    EXPECT_TRUE (tab.getPromptText().isEmpty());
}

TEST (AITabControls, TheInputLineTellsKeyTempoBarsNotesAndRange)
{
    AITabRig rig;
    EXPECT_EQ (rig.tab().getInputInfoLabel().getText(), "Input: -- (record or load MIDI)");
    rig.panel->loadMidiFromGeneration (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 }, { 72, 3.0, 1.0 } }, 90.0),
                                       44100.0, 90.0, 4.0);
    // Runs the processor's pending asynchronous update at once, so the loaded loop is in place
    // before the line is refreshed.
    rig.processor.handleUpdateNowIfNeeded();
    rig.panel->updateAI2InputInfo();
    // The bars come from the loop's length, not from the notes: 4 seconds at 90 BPM are 6 beats,
    // or 1.5 bars, though the notes fill only 4 beats. Note 60 is written as C4.
    EXPECT_EQ (rig.tab().getInputInfoLabel().getText(), "Input: C Major - 90 BPM - 1.5 bars - 4 notes\nRange: C4-C5");
}

TEST (AIAnswer, FencesAreStrippedAndOnlyOneToAThousandNotesAreUsed)
{
    struct Case
    {
        juce::String answer;
        juce::String stripped;
    };
    // The opening fence goes together with the rest of its line, a language tag included. Without
    // a line break after it, it stays and only the closing fence is removed; a lone fence is left
    // as it is.
    const Case cases[] = {
        { "  [[60,0,480,100]]  ", "[[60,0,480,100]]" },
        { "```json\n[[60,0,480,100]]\n```", "[[60,0,480,100]]" },
        { "```\r\n[[60,0,480,100]]```\n", "[[60,0,480,100]]" },
        { "```[[60,0,480,100]]```", "```[[60,0,480,100]]" },
        { "```", "```" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AIAnswerReader::stripCodeFence (c.answer), c.stripped) << c.answer;

    const auto config = everyStageOff();
    // 1000 is the last count accepted and 1001 the first refused. An empty list has a log line of
    // its own instead of a count of 0.
    const auto thousand = AIAnswerReader::read (noteList (1000), 44100.0, 120.0, config);
    EXPECT_TRUE (thousand.usable);
    EXPECT_EQ (thousand.noteCount, 1000);
    const auto tooMany = AIAnswerReader::read (noteList (1001), 44100.0, 120.0, config);
    EXPECT_FALSE (tooMany.usable);
    EXPECT_EQ (tooMany.logLine, "Generated MIDI has invalid note count: 1001");
    EXPECT_EQ (AIAnswerReader::read ("[]", 44100.0, 120.0, config).logLine, "Generated MIDI is empty");
}

TEST (AIResultNames, NamesNeverComeBackAfterDeletionsOrAtTheCap)
{
    juce::Array<Generation> held;
    // Each name is chosen from the list as it stands and then joins it, so the order of the calls
    // decides the numbers.
    const auto add = [&held] (const juce::String& prefix)
    {
        auto generation = makeTestGeneration ("x");
        generation.filename = AIResultNaming::nextFilename (prefix, held);
        held.add (generation);
        return generation.filename;
    };
    EXPECT_EQ (add ("generation_"), "generation_01.mid");
    EXPECT_EQ (add ("generation_"), "generation_02.mid");
    // A new prefix does not start again at 01 while other results are held.
    EXPECT_EQ (add ("passthrough_"), "passthrough_03.mid");
    // Only generation_01 is left after this, so the held list alone would suggest 02 again. The
    // next name must take account of names already given; it may share the number 03 with the
    // passthrough because the whole names differ.
    held.removeLast();
    held.removeLast();
    EXPECT_EQ (add ("generation_"), "generation_03.mid") << "02 was given before";

    // At the cap the list stays at 200 while numbers go on.
    juce::StringArray names;
    // Each pass over the cap drops the oldest entry. A number taken from the list's size would
    // repeat from then on, and the count of distinct names would fall below 450.
    for (int i = 0; i < 450; ++i)
    {
        names.add (add ("generation_"));
        if (held.size() > 200)
            held.remove (0);
    }
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), 450);
    // Leading zeros are ignored, and anything but digits between the prefix and the extension
    // gives 0, not the digits read so far.
    EXPECT_EQ (AIResultNaming::numberIn ("generation_0042.mid", "generation_"), 42);
    EXPECT_EQ (AIResultNaming::numberIn ("generation_4x.mid", "generation_"), 0);
}

TEST (AIPassthrough, TheLoopGoesThroughTheCleaningAloneAndBecomesAGenerationScaledToTheHostTempo)
{
    AITabRig rig;
    juce::StringArray alerts;
    // Nothing is loaded yet, so this click may only raise the alert. The checks after the second
    // click, one generation and still one alert, also prove that this one made no result.
    rig.panel->onPassthroughClicked();
    EXPECT_EQ (rig.alerts, juce::StringArray ("No Recording: Please record or load some MIDI first."));

    rig.panel->loadMidiFromGeneration (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 }, { 72, 3.0, 1.0 } }, 90.0),
                                       44100.0, 90.0, 4.0);
    rig.processor.handleUpdateNowIfNeeded();
    rig.panel->onPassthroughClicked();
    ASSERT_EQ (rig.generations().size(), 1);
    const auto& made = rig.generations()[0];
    EXPECT_EQ (made.filename, "passthrough_01.mid");
    EXPECT_EQ (made.transformationType, "Passthrough (Post-Process Test)");
    EXPECT_DOUBLE_EQ (made.generationTempo, 120.0);
    // The notes keep their beats while the tempo goes from 90 to the rig's 120 BPM, so the 4
    // second loop shrinks to 3 seconds.
    EXPECT_DOUBLE_EQ (made.loopEndTime, 4.0 * 90.0 / 120.0) << "the same ratio as the notes' times";
    EXPECT_EQ (AIAnswerReader::countNotes (made.midi), 4);
    EXPECT_EQ (rig.alerts.size(), 1);
}

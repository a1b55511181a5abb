// The overlay's saved choices (also hand-edited ones), its tabs, its layout, its slide and Escape.

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/quick/CreateFromScratchOverlay.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvantis::test;

namespace
{
// Tests the create overlay on its own, without an editor: how it reads and saves its choices, how
// its rows wrap, how it slides and what Generate hands over. The settings live in a singleton that
// the overlay reads when it is built, so a test edits the stored values first and constructs the
// overlay afterwards. Changes made through the controls are then checked against the file on disk.
// Layout tests set a size and compare exact pixels, and slide tests either call the timer callback
// directly or run the message loop until the overlay settles.
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
}

/** Writes `value` under "algorithms" / section / key in memory only, as a hand edit would leave it. */
void handEdit (const juce::String& section, const juce::String& key, const juce::var& value)
{
    auto* settings = SettingsManager::getInstance();
    // The configuration tree is shared, so the lock is held from the first look at a group to the
    // last write.
    const juce::ScopedLock lock (settings->getLock());
    auto& root = settings->getConfigData();
    // Reading a missing property gives a void var, which is not an object, so a missing group and
    // one of the wrong type are both replaced by an empty one. The root itself must already be an
    // object.
    if (! root["algorithms"].isObject())
        root.getDynamicObject()->setProperty ("algorithms", juce::var (new juce::DynamicObject()));
    // A var holding a DynamicObject shares it by reference count, so writing through this copy
    // changes the tree under the root.
    auto algorithms = root["algorithms"];
    if (! algorithms[juce::Identifier (section)].isObject())
        algorithms.getDynamicObject()->setProperty (section, juce::var (new juce::DynamicObject()));
    algorithms[juce::Identifier (section)].getDynamicObject()->setProperty (key, value);
}

// Parses the file afresh instead of asking the settings manager, so a value found here has really
// been written to disk. A missing group or key comes back as a void var.
juce::var savedScratch (const juce::String& section, const juce::String& key)
{
    const auto root = juce::JSON::parse (settingsFile().loadFileAsString());
    return root["algorithms"][juce::Identifier (section)][juce::Identifier (key)];
}

juce::KeyPress escape (juce::ModifierKeys mods = {})
{
    return juce::KeyPress (juce::KeyPress::escapeKey, mods, 0);
}
} // namespace

TEST (CreateFromScratchOverlay, AFirstOpeningShowsTheDefaultsOfBothTabs)
{
    CreateFromScratchOverlay overlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getActiveTab(), CreateFromScratchOverlay::melodyTab);
    EXPECT_EQ (overlay.preferredHeight, 270) << "until the first layout";

    const auto m = overlay.getMelodyChoices();
    EXPECT_EQ (m.keyIndex, 0);
    EXPECT_EQ (m.mode, "Minor");
    EXPECT_EQ (m.noteLength, "Mixed");
    EXPECT_EQ (m.phrasing, "None/Legato");
    EXPECT_EQ (m.bars, 2);
    EXPECT_EQ (m.count, 1);

    const auto c = overlay.getChordChoices();
    EXPECT_EQ (c.keyIndex, 0);
    EXPECT_EQ (c.mode, "Minor");
    EXPECT_EQ (c.genre, "House");
    EXPECT_EQ (c.mood, "None");
    EXPECT_EQ (c.bars, 4);
    EXPECT_EQ (c.rhythm, "Sustained 1 bar");
    EXPECT_FALSE (c.vary);
    EXPECT_EQ (c.count, 1);

    EXPECT_EQ (overlay.getMelodyControls().count.chips[0]->selectedColour, juce::Colour (0xff3d85c6));
    // The selectors of both tabs exist from the start; the inactive tab's are merely hidden, so
    // their choices can be read at any time.
    EXPECT_TRUE (overlay.getMelodyControls().key.isVisible());
    EXPECT_FALSE (overlay.getChordControls().key.isVisible());
}

TEST (CreateFromScratchOverlay, BuildingRestoresTheStoredChoicesWithoutWritingTheFileAndEachChangeSavesAtOnce)
{
    // Most stored values are positions and not the values shown: bars 2 is the third chip, which
    // means 8 bars, and count 7 is the eighth chip, which means 8. The rhythm is a combo box id,
    // which starts at 1.
    handEdit ("scratch", "tab", 1);
    handEdit ("scratch_chord", "key", 9);
    handEdit ("scratch_chord", "mode", 3);
    handEdit ("scratch_chord", "genre", 4);
    handEdit ("scratch_chord", "mood", 4);
    handEdit ("scratch_chord", "bars", 2);
    handEdit ("scratch_chord", "rhythm", 10);
    handEdit ("scratch_chord", "vary", 1);
    handEdit ("scratch_chord", "count", 7);
    handEdit ("scratch_melody", "phrasing", 3);
    handEdit ("scratch_melody", "count", 2);
    // The edits so far are in memory only. Saving them gives the file a known text and time to
    // compare with after the overlay is built.
    SettingsManager::getInstance()->save();
    const auto before = settingsFile().loadFileAsString();
    const auto modified = settingsFile().getLastModificationTime();

    CreateFromScratchOverlay overlay;
    // Lets any change message posted during construction arrive first, so that a save triggered by
    // one would show in the comparison.
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_EQ (settingsFile().getLastModificationTime(), modified) << "restoring saves nothing";

    EXPECT_EQ (overlay.getActiveTab(), CreateFromScratchOverlay::chordsTab);
    const auto c = overlay.getChordChoices();
    EXPECT_EQ (c.keyIndex, 9);
    EXPECT_EQ (c.mode, "Mixolydian");
    EXPECT_EQ (c.genre, "RnB");
    EXPECT_EQ (c.mood, "Dreamy");
    EXPECT_EQ (c.bars, 8);
    EXPECT_EQ (c.rhythm, "Mixed");
    EXPECT_TRUE (c.vary);
    EXPECT_EQ (c.count, 8);
    EXPECT_EQ (overlay.getMelodyChoices().phrasing, "Loose");
    EXPECT_EQ (overlay.getMelodyChoices().count, 3);

    // Every change is in the file the moment it is made.
    auto controls = overlay.getChordControls();
    clickAt (*controls.genre.chips[1], { 3, 3 });
    EXPECT_EQ ((int) savedScratch ("scratch_chord", "genre"), 1);
    // A synchronous notification runs the change handler before the call returns, so the file can
    // be read on the next line.
    controls.rhythm.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ ((int) savedScratch ("scratch_chord", "rhythm"), 4);
    // The stored 1 switched this on, so one click turns it off and 0 is saved.
    clickAt (controls.vary, { 3, 3 });
    EXPECT_EQ ((int) savedScratch ("scratch_chord", "vary"), 0);
    clickAt (*overlay.getMelodyControls().bars.chips[2], { 3, 3 });
    EXPECT_EQ ((int) savedScratch ("scratch_melody", "bars"), 2);

    // A tab click stores the tab, also when it is the active one.
    overlay.setSize (500, 500);
    clickAt (overlay, overlay.getMelodyTabBounds().getCentre());
    EXPECT_EQ (overlay.getActiveTab(), CreateFromScratchOverlay::melodyTab);
    EXPECT_EQ ((int) savedScratch ("scratch", "tab"), 0);
    clickAt (overlay, overlay.getChordsTabBounds().getCentre());
    clickAt (overlay, overlay.getChordsTabBounds().getCentre());
    EXPECT_EQ ((int) savedScratch ("scratch", "tab"), 1);
    clickAt (overlay, { 3, 300 });
    EXPECT_EQ (overlay.getActiveTab(), CreateFromScratchOverlay::chordsTab) << "a click elsewhere does nothing";
}

TEST (CreateFromScratchOverlay, HandEditedValuesOfAnyShapeGiveTheDefaults)
{
    struct Case
    {
        const char* section;
        const char* key;
        juce::var value;
    };
    juce::Array<juce::var> list { 1, 2 };
    // Reference counted: the var made from it in the table below takes ownership, so it is not
    // deleted by hand.
    auto* object = new juce::DynamicObject();
    object->setProperty ("a", 1);
    // Each entry breaks the stored form in its own way: just past the end (key 12 where the last
    // is 11), negative, text even when it holds digits, a fraction, a list, an object, a bool used
    // as an index, or a number too big for an int. The value 1 << 40 would become 0 if cut to 32
    // bits, so the range has to be checked before narrowing.
    const Case cases[] {
        { "scratch", "tab", 2 },
        { "scratch_chord", "key", 12 },
        { "scratch_chord", "mode", -1 },
        { "scratch_chord", "genre", "3" },
        { "scratch_chord", "mood", 2.5 },
        { "scratch_chord", "bars", 1.0e20 },
        { "scratch_chord", "rhythm", 0 },
        { "scratch_chord", "vary", 2 },
        { "scratch_chord", "count", juce::var (list) },
        { "scratch_melody", "key", juce::var (object) },
        { "scratch_melody", "mode", true },
        { "scratch_melody", "noteLength", (juce::int64) 1 << 40 },
        { "scratch_melody", "phrasing", "Loose" },
        { "scratch_melody", "bars", -7 },
        { "scratch_melody", "count", 8 },
    };
    // All the edits go in before one overlay is built, so a bad value must not disturb the reading
    // of its neighbours.
    for (const auto& c : cases)
        handEdit (c.section, c.key, c.value);

    CreateFromScratchOverlay overlay;
    EXPECT_EQ (overlay.getActiveTab(), CreateFromScratchOverlay::melodyTab);
    const auto chordsRead = overlay.getChordChoices();
    EXPECT_EQ (chordsRead.keyIndex, 0);
    EXPECT_EQ (chordsRead.mode, "Minor");
    EXPECT_EQ (chordsRead.genre, "House");
    EXPECT_EQ (chordsRead.mood, "None");
    EXPECT_EQ (chordsRead.bars, 4);
    EXPECT_EQ (chordsRead.rhythm, "Sustained 1 bar") << "an unknown rhythm id takes the first, never an empty box";
    EXPECT_FALSE (chordsRead.vary);
    EXPECT_EQ (chordsRead.count, 1);
    const auto melodyRead = overlay.getMelodyChoices();
    EXPECT_EQ (melodyRead.keyIndex, 0);
    EXPECT_EQ (melodyRead.mode, "Minor");
    EXPECT_EQ (melodyRead.noteLength, "Mixed");
    EXPECT_EQ (melodyRead.phrasing, "None/Legato");
    EXPECT_EQ (melodyRead.bars, 2);
    EXPECT_EQ (melodyRead.count, 1) << "an index past the eight chips";

    // Whole groups of the wrong type read as missing, and a change still saves.
    handEdit ("scratch_chord", "vary", true);
    {
        auto* settings = SettingsManager::getInstance();
        const juce::ScopedLock lock (settings->getLock());
        // Replaces the whole group with a string, so each key looked up inside it comes back void.
        settings->getConfigData()["algorithms"].getDynamicObject()->setProperty ("scratch_melody", "not a group");
    }
    CreateFromScratchOverlay second;
    EXPECT_TRUE (second.getChordChoices().vary) << "true reads as on";
    EXPECT_EQ (second.getMelodyChoices().bars, 2);
    clickAt (*second.getMelodyControls().key.chips[5], { 3, 3 });
    EXPECT_EQ (second.getMelodyChoices().keyIndex, 5);
}

TEST (CreateFromScratchOverlay, EscapeWithoutModifiersAsksTheOwnerToCloseOrSlidesShut)
{
    CreateFromScratchOverlay overlay;
    int closes = 0;
    // With an owner listening, Escape and the close button only report the wish to close; the
    // sliding is left to the owner.
    overlay.onClose = [&closes] { ++closes; };

    EXPECT_TRUE (overlay.keyPressed (escape()));
    EXPECT_EQ (closes, 1);
    for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (overlay.keyPressed (escape (mods)));
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress ('a')));
    overlay.getCloseButton().triggerClick();
    // triggerClick() posts a message instead of clicking at once, so the count changes only after
    // the loop has run. Reaching exactly 2 also shows that the keys with modifiers closed nothing.
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (closes, 2);

    overlay.onClose = nullptr;
    overlay.setVisible (true);
    // Equal heights put the overlay at rest, open at 200, so the next Escape has a distance to
    // slide.
    overlay.currentHeight = overlay.targetHeight = 200;
    EXPECT_TRUE (overlay.keyPressed (escape()));
    EXPECT_EQ (overlay.targetHeight, 0);
    EXPECT_TRUE (overlay.isTimerRunning());
    ASSERT_TRUE (runMessageLoopUntil ([&overlay] { return overlay.isSettled(); }));
    EXPECT_EQ (overlay.currentHeight, 0);
    EXPECT_FALSE (overlay.isVisible()) << "hidden at 0";
}

TEST (CreateFromScratchOverlay, TheSlideMovesTwentyEightHundredthsOfTheGapAndSnapsBelowTwo)
{
    CreateFromScratchOverlay overlay;
    overlay.setVisible (true);
    overlay.currentHeight = 1;
    overlay.targetHeight = 250;
    std::vector<int> steps;
    // The limit of 40 ticks ends the test if the slide never arrives; the expected run takes 16.
    for (int tick = 0; tick < 40 && overlay.currentHeight != overlay.targetHeight; ++tick)
    {
        const auto before = overlay.currentHeight;
        // Called directly, so the steps depend on neither real time nor the message loop.
        overlay.timerCallback();
        steps.push_back (overlay.currentHeight - before);
    }
    // Each step is 0.28 of the remaining gap, rounded: 249 gives 69.72, so 70, then 179 gives
    // 50.12, so 50. A last gap of 1 would round to a step of 0 and stall, so it is closed by the
    // snap. The steps add up to 249.
    EXPECT_EQ (steps, (std::vector<int> { 70, 50, 36, 26, 19, 13, 10, 7, 5, 4, 3, 2, 1, 1, 1, 1 }));
    EXPECT_EQ (overlay.currentHeight, 250);
}

TEST (CreateFromScratchOverlay, RowsWrapWhenTheirChipsDoNotFitAndTheOpenHeightFollows)
{
    struct Case
    {
        int width;
        int tab;
        bool keyWraps;
        bool sixWrap; // Chords: Mode and Mood; Melody: Phrase
        // Sum of the row heights with the 2 px after each. A plain row counts 24, a wrapped key 2
        // * (30 + 2) = 64 and another wrapped row 2 * (24 + 2) = 52.
        int rowsHeight;
    };
    // Rows: 22 each, 2 apart; a wrapped key is two rows of 30, wrapped six or four chips two of 24.
    const Case cases[] {
        { 700, CreateFromScratchOverlay::chordsTab, false, false, 5 * 24 },
        { 466, CreateFromScratchOverlay::chordsTab, false, false, 5 * 24 },
        { 465, CreateFromScratchOverlay::chordsTab, true, false, 4 * 24 + 64 },
        { 424, CreateFromScratchOverlay::chordsTab, true, false, 4 * 24 + 64 },
        { 423, CreateFromScratchOverlay::chordsTab, true, true, 2 * 24 + 64 + 2 * 52 },
        // The rhythm box has its own row below the bars here.
        { 244, CreateFromScratchOverlay::chordsTab, true, true, 3 * 24 + 64 + 2 * 52 },
        { 466, CreateFromScratchOverlay::melodyTab, false, false, 5 * 24 },
        { 350, CreateFromScratchOverlay::melodyTab, true, false, 4 * 24 + 64 },
        { 349, CreateFromScratchOverlay::melodyTab, true, true, 3 * 24 + 64 + 52 },
    };
    for (const auto& c : cases)
    {
        handEdit ("scratch", "tab", c.tab);
        CreateFromScratchOverlay overlay;
        overlay.setSize (c.width, 500);
        const auto label = juce::String (c.width) + (c.tab == 1 ? " chords" : " melody");

        EXPECT_EQ (overlay.getContentHeight(), c.rowsHeight) << label;
        // With 120 px of rows the overlay asks for 222; at 244 px wide the chords need 240 and it
        // asks for 342.
        EXPECT_EQ (overlay.preferredHeight, juce::jmax (98, c.rowsHeight) + 102) << label;
        // The bottom row stays 8 px above the lower edge.
        EXPECT_EQ (overlay.getGenerateButton().getBottom(), 492) << label;
        EXPECT_EQ (overlay.getGenerateButton().getX(), 12 + 102 + 8) << label;

        // Two sizes are needed because the rows depend on the width: the first layout yields the
        // preferred height, and the second checks that this height shows the rows without
        // scrolling.
        overlay.setSize (c.width, overlay.preferredHeight);
        EXPECT_EQ (overlay.getViewport().getHeight(), juce::jmax (98, c.rowsHeight)) << label << ": the rows exactly";
        EXPECT_FALSE (overlay.getViewport().getVerticalScrollBar().isVisible()) << label;

        auto& key = c.tab == 1 ? overlay.getChordControls().key : overlay.getMelodyControls().key;
        // Chip 6 is the seventh key and the first to move down when twelve chips split into two
        // rows of six.
        EXPECT_EQ (key.chips[6]->getY() > 0, c.keyWraps) << label;
        if (c.keyWraps)
        {
            // Six 30 px chips need 190 px right of the label column; in less they narrow.
            const auto chipWidth = juce::jmin (30, (c.width - 24 - 60 - 10) / 6);
            // At 244 px the chip width is (244 - 94) / 6 = 25, while at 465 the limit of 30
            // applies. The second row starts at 32, which is one chip height and the gap.
            EXPECT_EQ (key.chips[6]->getBounds(), juce::Rectangle<int> (0, 32, chipWidth, 30)) << label;
        }

        auto& six = c.tab == 1 ? overlay.getChordControls().mode : overlay.getMelodyControls().phrase;
        EXPECT_EQ (six.chips.back()->getY() > 0, c.sixWrap) << label;
    }

    // With little height the rows scroll and the bottom row stays.
    CreateFromScratchOverlay small;
    // At 300 px wide both the key and the phrase chips wrap, so the melody rows take 188 px and
    // the preferred height is 290, far more than the 160 given.
    small.setSize (300, 160);
    EXPECT_TRUE (small.getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (small.getGenerateButton().getBottom(), 152);
    EXPECT_GT (small.preferredHeight, 160);
}

TEST (CreateFromScratchOverlay, AtTheNarrowestWidthEveryChipAndTheRhythmBoxStayInsideTheOverlay)
{
    // 244 is the overlay in the narrowest window; 160 high, the rows scroll and lose the bar's width.
    for (const auto height : { 500, 160 })
        for (const auto tab : { CreateFromScratchOverlay::chordsTab, CreateFromScratchOverlay::melodyTab })
        {
            // Has to precede the constructor, which picks the tab from the settings.
            handEdit ("scratch", "tab", tab);
            CreateFromScratchOverlay overlay;
            overlay.setSize (244, height);
            const auto label = juce::String (tab == 1 ? "chords " : "melody ") + juce::String (height);

            auto chords = overlay.getChordControls();
            auto melody = overlay.getMelodyControls();
            const auto selectors = tab == CreateFromScratchOverlay::chordsTab
                ? std::vector<ChipSelector*> { &chords.key, &chords.mode, &chords.genre, &chords.mood, &chords.bars, &chords.count }
                : std::vector<ChipSelector*> { &melody.key, &melody.mode, &melody.length, &melody.phrase, &melody.bars, &melody.count };
            for (auto* selector : selectors)
            {
                ASSERT_NE (selector->getParentComponent(), nullptr);
                // Measured against the parent, because rows that scroll may rightly lie below the
                // visible part but must not stick out of the content that holds them.
                EXPECT_TRUE (selector->getParentComponent()->getLocalBounds().contains (selector->getBounds()))
                    << label << ": " << selector->chips[0]->text;
                for (auto& chip : selector->chips)
                {
                    EXPECT_TRUE (selector->getLocalBounds().contains (chip->getBounds())) << label << ": " << chip->text;
                    EXPECT_GT (chip->getWidth(), 20) << label << ": " << chip->text;
                }
            }

            if (tab == CreateFromScratchOverlay::chordsTab)
            {
                const auto box = chords.rhythm.getBounds();
                EXPECT_GE (box.getWidth(), 80) << label << ": the rhythm box has room to show its choice";
                EXPECT_TRUE (chords.rhythm.getParentComponent()->getLocalBounds().contains (box)) << label;
                EXPECT_FALSE (box.intersects (chords.bars.getBounds())) << label;
                EXPECT_FALSE (box.intersects (chords.vary.getBounds())) << label;
                EXPECT_TRUE (chords.rhythm.getParentComponent()->getLocalBounds().contains (chords.vary.getBounds())) << label;
                EXPECT_EQ (chords.vary.getWidth(), 36) << label;
            }
        }
}

TEST (CreateFromScratchOverlay, AWideOverlayKeepsTheBarsAndRhythmOnOneRow)
{
    handEdit ("scratch", "tab", CreateFromScratchOverlay::chordsTab);
    CreateFromScratchOverlay overlay;
    overlay.setSize (700, 500);
    auto chords = overlay.getChordControls();

    // Four 22 px rows above; the label column, 100 px of bars, 8 + 48 px to the box, and 28 + 36 px after it.
    EXPECT_EQ (chords.bars.getBounds(), juce::Rectangle<int> (60, 96, 100, 22));
    // The box starts at 60 + 100 + 8 + 48 = 216 and is 396 wide, so it ends at 612. The switch
    // follows 28 px later at 640 and ends at 676, the overlay's width less its margins.
    EXPECT_EQ (chords.rhythm.getBounds(), juce::Rectangle<int> (216, 96, 676 - 216 - 64, 22));
    EXPECT_EQ (chords.vary.getBounds(), juce::Rectangle<int> (640, 98, 36, 18));
    EXPECT_EQ (chords.bars.chips[2]->getBounds(), juce::Rectangle<int> (68, 0, 32, 22));
    // Chips 55 wide with a gap of 2 repeat every 57 px, so the fifth starts at 228.
    EXPECT_EQ (chords.genre.chips[4]->getBounds(), juce::Rectangle<int> (4 * 57, 0, 55, 22));
    // The settings outlive this overlay, so the tab is put back to melody for whatever is built
    // from them next.
    handEdit ("scratch", "tab", CreateFromScratchOverlay::melodyTab);
}

TEST (CreateFromScratchOverlay, GenerateHandsOverDifferentResultsPerClickAndNothingWithoutAnOwner)
{
    CreateFromScratchOverlay overlay;
    overlay.setSize (500, 400);
    clickAt (overlay.getGenerateButton(), { 10, 10 });
    EXPECT_FALSE (logContains ("CreateFromScratch melody:")) << "without onResults a click does nothing at all";

    std::vector<std::vector<CreateFromScratchOverlay::Result>> handed;
    overlay.onResults = [&handed] (const std::vector<CreateFromScratchOverlay::Result>& results) { handed.push_back (results); };
    clickAt (overlay.getGenerateButton(), { 10, 10 });
    clickAt (overlay.getGenerateButton(), { 10, 10 });
    ASSERT_EQ (handed.size(), 2u);
    ASSERT_EQ (handed[0].size(), 1u);
    ASSERT_EQ (handed[1].size(), 1u);
    EXPECT_EQ (handed[0][0].name, "CMin Mixed 2bars");
    // Both clicks use the same choices and so cannot be told apart by them; each event is turned
    // into text with its position to compare the music itself.
    juce::StringArray first, second;
    for (const auto metadata : handed[0][0].midi)
        first.add (metadata.getMessage().getDescription() + "@" + juce::String (metadata.samplePosition));
    for (const auto metadata : handed[1][0].midi)
        second.add (metadata.getMessage().getDescription() + "@" + juce::String (metadata.samplePosition));
    EXPECT_NE (first, second) << "the random source runs on from click to click";
    EXPECT_TRUE (logContains ("CreateFromScratch melody: C Minor Mixed 2bars count=1"));
}

TEST (CreateFromScratchOverlay, ATabChangeOnTheOpenOverlayKeepsItsHeightUntilTheNextOpening)
{
    CreateFromScratchOverlay overlay;
    overlay.setVisible (true);
    // A goal that no layout would choose, so the check below can see that setSize() replaced it.
    overlay.targetHeight = 1;
    // At 420 px the melody tab wraps only its keys, 160 px of rows and 262 in all. The chords tab
    // also wraps Mode and Mood, 216 px of rows and 318 in all.
    overlay.setSize (420, 500);
    const auto melodyHeight = overlay.preferredHeight;
    EXPECT_EQ (overlay.targetHeight, melodyHeight) << "a layout of the visible overlay moves the goal";
    // Puts the overlay at rest in its open state by hand, so a timer found running later could
    // only come from the tab change.
    overlay.currentHeight = melodyHeight;
    overlay.setSize (420, melodyHeight);

    clickAt (overlay, overlay.getChordsTabBounds().getCentre());
    EXPECT_GT (overlay.preferredHeight, melodyHeight) << "Mode and Mood wrap at this width";
    EXPECT_EQ (overlay.currentHeight, melodyHeight);
    EXPECT_FALSE (overlay.isTimerRunning()) << "a layout never starts the slide";
    EXPECT_TRUE (overlay.getViewport().getVerticalScrollBar().isVisible()) << "the taller rows scroll";
    // The open height stays 262, so the button still ends at 254 although the chords would like
    // 318.
    EXPECT_EQ (overlay.getGenerateButton().getBottom(), melodyHeight - 8) << "the bottom row stays";
}

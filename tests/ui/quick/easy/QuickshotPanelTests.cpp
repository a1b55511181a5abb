// The Easy tab's controls: which rows each input and action shows, the bass style rule, the
// input type read from the chord lane, and the choices kept in the settings across a reload.

#include "core/processor/PluginProcessor.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/views/PianoRoll.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Fixes the order in which visibleRows reports, so expected lists must follow it. A row whose key
// is missing here would go unnoticed by these tests.
const juce::StringArray everyRow { "amount",   "variationType",   "melodySource", "phrasing",   "melodyDensity",
                                   "bassType", "bassSubStyle",    "bassDensity",  "noteLength", "variationAmount",
                                   "tonality", "melodyAlgorithm", "complexity",   "rhythm" };

// Has to be the file that SettingsManager::save() writes, because a test compares its text and
// modification time.
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
}

/** Replaces the whole "quickshot" group in memory (void removes it). */
void setQuickshotGroup (const juce::var& group)
{
    auto& settings = *SettingsManager::getInstance();
    // storeChoice calls this while holding the same lock, which works because a
    // juce::CriticalSection can be entered again by the thread that owns it.
    const juce::ScopedLock lock (settings.getLock());
    auto& root = settings.getConfigData();
    auto algorithms = root.getProperty ("algorithms", {});
    // A missing group and one of the wrong type are both replaced, so getDynamicObject() below has
    // an object to return.
    if (! algorithms.isObject())
    {
        algorithms = juce::var (new juce::DynamicObject());
        // A var shares its DynamicObject by reference count, so later changes through the local
        // variable also show in the settings.
        root.getDynamicObject()->setProperty ("algorithms", algorithms);
    }
    if (group.isVoid())
        algorithms.getDynamicObject()->removeProperty ("quickshot");
    else
        algorithms.getDynamicObject()->setProperty ("quickshot", group);
}

// Changes the memory only and checks nothing, which lets tests plant values the panel itself would
// not write. A test that needs them on disk calls save() afterwards.
void storeChoice (const juce::String& key, const juce::var& value)
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    auto group = settings.getConfigData().getProperty ("algorithms", {}).getProperty ("quickshot", {});
    if (! group.isObject())
    {
        setQuickshotGroup (juce::var (new juce::DynamicObject()));
        // The local copy still holds the old non-object value, so the new group has to be fetched
        // again.
        group = settings.getConfigData().getProperty ("algorithms", {}).getProperty ("quickshot", {});
    }
    group.getDynamicObject()->setProperty (key, value);
}

// Reads the choice from memory, whether or not it has been saved. A missing key, or a missing
// group above it, gives a void var, which casts to 0.
juce::var storedChoice (const juce::String& key)
{
    auto& settings = *SettingsManager::getInstance();
    const juce::ScopedLock lock (settings.getLock());
    return settings.getConfigData().getProperty ("algorithms", {}).getProperty ("quickshot", {}).getProperty (key, {});
}

// Goes through savedSetting instead of the manager's memory, so a test can tell a written choice
// from one that is still waiting to be saved.
juce::var savedChoice (const juce::String& key)
{
    return savedSetting ("algorithms", "quickshot").getProperty (key, {});
}

juce::StringArray visibleRows (QuickshotPanel& panel)
{
    juce::StringArray visible;
    for (const auto& key : everyRow)
    {
        // Keys name either a chip row or a slider, so the slider is looked up when no chip row
        // answers. isVisible() reads the component's own flag, so the panel needs no window on
        // screen.
        juce::Component* control = panel.getChipRow (key);
        if (control == nullptr)
            control = panel.getSlider (key);
        if (control != nullptr && control->isVisible())
            visible.add (key);
    }
    return visible;
}

void clickChip (ChipSelector& chips, int index)
{
    auto& chip = *chips.chips.at ((size_t) index);
    clickAt (chip, chip.getLocalBounds().getCentre());
}

/** A chord lane's worth of segments for the roll (what the master panel's segmentation leaves). */
std::vector<PianoRoll::ChordSegment> oneChord()
{
    // A single segment is enough for detection to read the take as chords; an empty lane reads as
    // a melody.
    PianoRoll::ChordSegment segment;
    segment.root = 0;
    segment.type = "Major";
    segment.name = "C";
    segment.startTime = 0.0;
    segment.endTime = 2.0;
    return { segment };
}

// The processor and roll are fixture members, so they outlive the panels that test bodies hold as
// locals. A panel starts without a roll; tests that need detection or a request attach one
// themselves.
class QuickshotPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are a singleton, so one test's choices would carry over into the next. The
        // void var removes the group, and the save brings the file in line with the memory.
        setQuickshotGroup ({});
        SettingsManager::getInstance()->save();
    }

    std::unique_ptr<QuickshotPanel> makePanel()
    {
        auto panel = std::make_unique<QuickshotPanel> (processor);
        // The layout test computes its expected slider bounds from this width of 418.
        panel->setSize (418, 300);
        return panel;
    }

    OrvantisAudioProcessor processor;
    PianoRoll roll;
};
} // namespace

TEST_F (QuickshotPanelTest, AFreshInstallationOpensOnChordsChangeChordsWithTheDefaults)
{
    auto panel = makePanel();
    EXPECT_EQ (panel->getInputType(), 0);
    EXPECT_EQ (panel->getAction(), 0);
    EXPECT_FALSE (panel->isInputTypeManual());
    EXPECT_EQ (panel->getInputChips().getSelectedText(), "Chords");
    EXPECT_EQ (panel->getAutoDetectCaption().getText(), "auto-detected");
    EXPECT_TRUE (panel->getActionButton (0).getToggleState());
    EXPECT_EQ (panel->getActionButton (0).getButtonText(), "Change\nChords");

    // Hidden rows still report their values: tonality and noteLength are read here although only
    // amount and variationType show.
    const auto choices = panel->readChoices();
    EXPECT_EQ (choices.variationType, "Shuffle");
    EXPECT_EQ (choices.chordVariationAmount, 50);
    EXPECT_EQ (choices.variationCount, 1);
    EXPECT_EQ (choices.tonality, "In Key");
    EXPECT_EQ (choices.noteLength, 60);
    EXPECT_EQ (visibleRows (*panel), (juce::StringArray { "amount", "variationType" }));
    EXPECT_EQ (panel->getPrimaryGenerateButton().getText(), "Generate");
}

TEST_F (QuickshotPanelTest, EachInputAndActionShowsItsOwnRows)
{
    struct Expected
    {
        int input, action;
        juce::StringArray rows;
        const char* buttonText;
    };
    // Input 0 is chords and 1 is melody. Both bass entries list no slider because the bass starts
    // on the Root style, which has none.
    const Expected table[] {
        { 0, 0, { "amount", "variationType" }, "Change\nChords" },
        { 0, 1, { "melodySource", "phrasing", "melodyDensity", "noteLength" }, "Generate\nMelody" },
        { 0, 2, { "bassType", "bassSubStyle" }, "Generate\nBassline" },
        { 1, 0, { "variationAmount", "tonality", "melodyAlgorithm" }, "Change\nMelody" },
        { 1, 1, { "complexity", "rhythm" }, "Generate\nChords" },
        { 1, 2, { "bassType", "bassSubStyle" }, "Generate\nBassline" },
    };

    auto panel = makePanel();
    for (const auto& row : table)
    {
        // The input comes first because a user's change of input returns the action to 0, which
        // would undo an action clicked earlier.
        clickChip (panel->getInputChips(), row.input);
        auto& button = panel->getActionButton (row.action);
        clickAt (button, button.getLocalBounds().getCentre());
        EXPECT_EQ (panel->getAction(), row.action);
        EXPECT_EQ (visibleRows (*panel), row.rows) << row.input << "/" << row.action;
        EXPECT_EQ (button.getButtonText(), row.buttonText);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (panel->getActionButton (i).getToggleState(), i == row.action);
    }

    // A second click on the lit action keeps it lit.
    auto& lit = panel->getActionButton (2);
    clickAt (lit, lit.getLocalBounds().getCentre());
    EXPECT_TRUE (lit.getToggleState());
}

TEST_F (QuickshotPanelTest, TheBassStyleDecidesWhichBassSlidersShow)
{
    auto panel = makePanel();
    clickAt (panel->getActionButton (2), { 10, 10 });
    ASSERT_EQ (panel->getAction(), 2);

    // The bass type decides which styles are offered. Type 1 brings three, with Patterns selected
    // at first.
    clickChip (*panel->getChipRow ("bassType"), 1);
    auto* styles = panel->getChipRow ("bassSubStyle");
    ASSERT_EQ (styles->chips.size(), 3u);
    EXPECT_EQ (styles->getSelectedText(), "Patterns");
    EXPECT_EQ (styles->chips[2]->text, "Tamrix");
    EXPECT_EQ (styles->chips[1]->getTooltip(), "Acid-style bass with slides and accents");
    EXPECT_EQ (visibleRows (*panel), (juce::StringArray { "bassType", "bassSubStyle", "bassDensity", "noteLength" }));

    // Side by side: density on the left half, note length on the right.
    const auto density = panel->getSlider ("bassDensity")->getBounds();
    const auto length = panel->getSlider ("noteLength")->getBounds();
    EXPECT_EQ (density.getY(), length.getY());
    EXPECT_EQ (density.getX(), 16);
    // Margins of 16 on both sides and a gap of 8 leave 189 for each slider: density covers 16 to
    // 205 and note length 213 to 402.
    EXPECT_EQ (density.getWidth(), (418 - 32 - 8) / 2);
    EXPECT_EQ (length.getX(), density.getRight() + 8);
    EXPECT_EQ (length.getRight(), 418 - 16);

    clickChip (*panel->getChipRow ("bassSubStyle"), 1);
    EXPECT_EQ (visibleRows (*panel), (juce::StringArray { "bassType", "bassSubStyle", "bassDensity" }));
    // With note length hidden, density takes the whole width between the margins, 386.
    EXPECT_EQ (panel->getSlider ("bassDensity")->getWidth(), 418 - 32);
    EXPECT_EQ ((int) storedChoice ("bassSubStyle"), 1);

    // A change of type does not keep the style index: style 1 was selected, yet type 0 comes up on
    // Root, its initial style.
    clickChip (*panel->getChipRow ("bassType"), 0);
    EXPECT_EQ (panel->getChipRow ("bassSubStyle")->getSelectedText(), "Root");
    EXPECT_EQ (visibleRows (*panel), (juce::StringArray { "bassType", "bassSubStyle" }));
}

TEST_F (QuickshotPanelTest, TheChordLaneChoosesTheInputUntilTheUserDoes)
{
    auto panel = makePanel();
    panel->pianoRoll = &roll;
    clickAt (panel->getActionButton (1), { 10, 10 });
    // Stored as chords beforehand, so a detected melody that reached the settings would show up as
    // 1.
    storeChoice ("inputType", 0);

    panel->updateAutoDetection(); // no chords: a melody
    EXPECT_EQ (panel->getInputType(), 1);
    EXPECT_EQ (panel->getAction(), 1) << "the action stays";
    EXPECT_EQ (panel->getInputChips().getSelectedText(), "Melody");
    EXPECT_EQ (panel->getActionButton (1).getButtonText(), "Generate\nChords");
    EXPECT_EQ (visibleRows (*panel), (juce::StringArray { "complexity", "rhythm" }));
    EXPECT_EQ ((int) storedChoice ("inputType"), 0) << "a detected type is not stored";
    EXPECT_FALSE (panel->isInputTypeManual());

    roll.showChordSegments (oneChord());
    panel->updateAutoDetection();
    EXPECT_EQ (panel->getInputType(), 0);

    // The user's choice ends detection for the panel's life.
    clickChip (panel->getInputChips(), 1);
    EXPECT_TRUE (panel->isInputTypeManual());
    // Unlike detection, which kept action 1 above, the user's own change of input goes back to the
    // first action.
    EXPECT_EQ (panel->getAction(), 0);
    EXPECT_EQ (panel->getActionButton (0).getButtonText(), "Change\nMelody");
    EXPECT_EQ (panel->getActionButton (1).getButtonText(), "Generate\nChords");
    EXPECT_EQ (panel->getActionButton (2).getButtonText(), "Generate\nBassline");
    EXPECT_EQ ((int) storedChoice ("inputType"), 1);
    // The lane still holds a chord, so active detection would switch back to 0. Staying on 1 shows
    // that the click has ended it.
    panel->updateAutoDetection();
    EXPECT_EQ (panel->getInputType(), 1);
}

// With no roll attached the input keeps its initial value, chords. An attached but empty roll
// would have turned it to melody.
TEST_F (QuickshotPanelTest, WithoutARollDetectionDoesNothing)
{
    auto panel = makePanel();
    panel->updateAutoDetection();
    EXPECT_EQ (panel->getInputType(), 0);
}

TEST_F (QuickshotPanelTest, EveryChoiceIsRestoredWhenTheTabIsBuiltAgain)
{
    {
        auto panel = makePanel();
        // The order of these clicks matters: changing the input resets the action, and changing
        // the bass type resets the style, so each of the two is set before what depends on it.
        clickChip (panel->getInputChips(), 1);
        clickAt (panel->getActionButton (2), { 10, 10 });
        clickChip (*panel->getChipRow ("bassType"), 1);
        clickChip (*panel->getChipRow ("bassSubStyle"), 2);
        clickChip (panel->getCountChips(), 5);
        // Tonality, phrasing and amount have no visible row under this input and action, yet they
        // must be kept as well.
        clickChip (*panel->getChipRow ("tonality"), 2);
        clickChip (*panel->getChipRow ("phrasing"), 3);
        // Synchronous notification runs the slider's listeners before setValue returns, so the
        // choice is stored before the panel goes.
        panel->getSlider ("bassDensity")->setValue (37, juce::sendNotificationSync);
        panel->getSlider ("amount")->setValue (12, juce::sendNotificationSync);
    }

    auto panel = makePanel();
    EXPECT_EQ (panel->getInputType(), 1);
    EXPECT_FALSE (panel->isInputTypeManual()) << "a restored type is not the user's click";
    EXPECT_EQ (panel->getAction(), 2);
    EXPECT_EQ (panel->getChipRow ("bassType")->getSelectedText(), "Melodic");
    EXPECT_EQ (panel->getChipRow ("bassSubStyle")->getSelectedText(), "Tamrix");
    EXPECT_EQ (panel->getCountChips().getSelectedText(), "6");
    EXPECT_EQ (panel->getChipRow ("tonality")->getSelectedText(), "Stick to notes");
    EXPECT_EQ (panel->getChipRow ("phrasing")->getSelectedText(), "Loose");
    EXPECT_EQ ((int) panel->getSlider ("bassDensity")->getValue(), 37);
    EXPECT_EQ ((int) panel->getSlider ("amount")->getValue(), 12);
    EXPECT_EQ (visibleRows (*panel), (juce::StringArray { "bassType", "bassSubStyle", "bassDensity" }));
}

TEST_F (QuickshotPanelTest, AChangeReachesTheSettingsFileShortlyAfterAndBuildingSavesNothing)
{
    // These differ from the initial choices, so a panel that wrote its defaults back while being
    // built would change the file's text.
    storeChoice ("tonality", 0);
    storeChoice ("bassType", 1);
    storeChoice ("variationCount", 4);
    SettingsManager::getInstance()->save();
    const auto before = settingsFile().loadFileAsString();
    // An old modification time exposes any write, even one that leaves the text identical.
    ASSERT_TRUE (settingsFile().setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));

    auto panel = makePanel();
    EXPECT_FALSE (panel->getChoiceStore().hasPendingSave());
    // Gives a save that was merely queued during construction the chance to run before the file is
    // checked.
    runPendingMessages();
    EXPECT_EQ (settingsFile().getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0)) << "building the tab wrote the file";
    EXPECT_EQ (settingsFile().loadFileAsString(), before);

    clickChip (*panel->getChipRow ("rhythm"), 2);
    panel->getSlider ("noteLength")->setValue (70, juce::sendNotificationSync);
    // A second change while the save is still waiting; the file must end up with the later value,
    // 71.
    panel->getSlider ("noteLength")->setValue (71, juce::sendNotificationSync);
    EXPECT_TRUE (panel->getChoiceStore().hasPendingSave());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! panel->getChoiceStore().hasPendingSave(); }));
    EXPECT_EQ ((int) savedChoice ("rhythm"), 2);
    EXPECT_EQ ((int) savedChoice ("noteLength"), 71);

    // A change still waiting when the tab goes is written as it goes.
    clickChip (*panel->getChipRow ("complexity"), 1);
    // No messages are run after this, so the value can reach the file only while the panel is
    // being destroyed.
    panel.reset();
    EXPECT_EQ ((int) savedChoice ("complexity"), 1);
}

TEST_F (QuickshotPanelTest, ValuesOutsideTheirRangesLeaveTheInitialChoices)
{
    // Two rules apply. A chip choice outside its range falls back to the initial chip, as with
    // count 9 and phrasing 4. The action and the sliders are clamped to the nearest end: 7 becomes
    // 2, 250 becomes 100 and -5 becomes 0.
    storeChoice ("variationCount", 9);
    storeChoice ("phrasing", 4);
    storeChoice ("lastAction", 7);
    storeChoice ("inputType", 2);
    storeChoice ("amount", 250);
    storeChoice ("noteLength", -5);

    auto panel = makePanel();
    EXPECT_EQ (panel->getCountChips().getSelectedText(), "1");
    EXPECT_EQ (panel->getChipRow ("phrasing")->getSelectedText(), "None/Legato");
    EXPECT_EQ (panel->getAction(), 2) << "the action is clamped";
    EXPECT_EQ (panel->getInputType(), 0);
    EXPECT_EQ ((int) panel->getSlider ("amount")->getValue(), 100);
    EXPECT_EQ ((int) panel->getSlider ("noteLength")->getValue(), 0);

    // The count is stored as the number itself and not as a chip index, so 0 lies below the range
    // instead of meaning the first chip.
    storeChoice ("variationCount", 0);
    panel = makePanel();
    EXPECT_EQ (panel->getCountChips().getSelectedText(), "1");
}

namespace
{
/** A value a hand edit might leave under one key, and what the tab must show for it. */
struct HandEdit
{
    const char* key;
    juce::var value;
    // Runs on a panel built after the value was stored, because choices are read during
    // construction.
    std::function<void (QuickshotPanel&)> check;
};

juce::var arrayOf (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> array (items);
    return juce::var (array);
}
} // namespace

TEST_F (QuickshotPanelTest, HandEditedValuesOfTheWrongTypeReadAsAbsent)
{
    // Both helpers return a check that captures its arguments by value, since it runs long after
    // the helper has returned. The captured pointers refer to string literals, which last for the
    // whole program.
    auto textChipIs = [] (const char* key, const char* text)
    { return [key, text] (QuickshotPanel& p) { EXPECT_EQ (p.getChipRow (key)->getSelectedText(), text) << key; }; };
    auto sliderIs = [] (const char* key, int value)
    { return [key, value] (QuickshotPanel& p) { EXPECT_EQ ((int) p.getSlider (key)->getValue(), value) << key; }; };

    // Text counts only if it is a number that fits: "2" selects index 2, while "two" and the
    // twenty-digit text give the default. 1.9 is cut to index 1, Stabs, and true does not pass as
    // 1. A slider clamps a huge finite value, so 1.0e12 becomes 100, but infinity falls back to
    // the initial 50.
    const HandEdit edits[] {
        { "tonality", "two", textChipIs ("tonality", "In Key") },
        { "tonality", "2", textChipIs ("tonality", "Stick to notes") }, // a number written as text
        { "tonality", arrayOf ({ 1, 2 }), textChipIs ("tonality", "In Key") },
        { "tonality", juce::var (new juce::DynamicObject()), textChipIs ("tonality", "In Key") },
        { "tonality", true, textChipIs ("tonality", "In Key") },
        { "rhythm", 1.9, textChipIs ("rhythm", "Stabs") },
        { "rhythm", 1.0e300, textChipIs ("rhythm", "Sustained") },
        { "rhythm", -1.0e300, textChipIs ("rhythm", "Sustained") },
        { "rhythm", std::numeric_limits<double>::quiet_NaN(), textChipIs ("rhythm", "Sustained") },
        { "rhythm", "99999999999999999999", textChipIs ("rhythm", "Sustained") },
        { "bassSubStyle", "x", textChipIs ("bassSubStyle", "Root") },
        { "amount", "loud", sliderIs ("amount", 50) },
        { "amount", std::numeric_limits<double>::infinity(), sliderIs ("amount", 50) },
        { "noteLength", 1.0e12, sliderIs ("noteLength", 100) },
        { "lastAction", "-", [] (QuickshotPanel& p) { EXPECT_EQ (p.getAction(), 0); } },
        { "lastAction", -40, [] (QuickshotPanel& p) { EXPECT_EQ (p.getAction(), 0); } },
        { "variationCount", juce::var(), [] (QuickshotPanel& p) { EXPECT_EQ (p.getCountChips().getSelectedText(), "1"); } },
    };

    for (const auto& edit : edits)
    {
        // Clears the previous entry's key, so each edit is tested alone against the defaults.
        setQuickshotGroup ({});
        storeChoice (edit.key, edit.value);
        auto panel = makePanel();
        edit.check (*panel);
        EXPECT_NO_THROW (panel->readChoices());
    }
}

TEST_F (QuickshotPanelTest, AGroupOfTheWrongShapeGivesTheDefaults)
{
    // A number, a text and an array have no named properties, so each lookup in the group comes
    // back empty and the initial choice stays.
    for (const auto& group : { juce::var (3), juce::var ("quickshot"), arrayOf ({ 1, 2, 3 }) })
    {
        setQuickshotGroup (group);
        auto panel = makePanel();
        EXPECT_EQ (panel->getAction(), 0);
        EXPECT_EQ (panel->getChipRow ("tonality")->getSelectedText(), "In Key");

        // The first change replaces the broken group with a real one.
        clickChip (*panel->getChipRow ("variationType"), 1);
        EXPECT_EQ ((int) storedChoice ("variationType"), 1) << juce::JSON::toString (group);
    }
}

TEST_F (QuickshotPanelTest, WithoutATakeGenerateOnlySaysSo)
{
    auto panel = makePanel();
    // The roll is attached but empty and the processor holds no take, so the refusal comes from
    // the missing recording and not from a missing roll.
    panel->pianoRoll = &roll;
    juce::StringArray alerts;
    int sent = 0;
    panel->setAlertPresenter ([&] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); });
    // Accepts whatever arguments the panel passes, as only the number of requests matters here.
    panel->setRequestSender ([&] (auto&&...) { ++sent; });

    auto& generate = panel->getPrimaryGenerateButton();
    clickAt (generate, generate.getLocalBounds().getCentre());
    EXPECT_EQ (alerts, juce::StringArray ("No Recording: Please record some MIDI first."));
    EXPECT_EQ (sent, 0);
    EXPECT_TRUE (generate.isEnabled());
    EXPECT_EQ (generate.getText(), "Generate");
}

namespace
{
/** A panel over a roll that shows a take the processor holds, with its request caught. */
struct CaughtClick
{
    // The callbacks set on the panel capture this object, so it must stay where it was built and
    // still exist at each click. The processor and the roll get the same take, because a click
    // needs both.
    explicit CaughtClick (OrvantisAudioProcessor& processor, PianoRoll& roll, QuickshotPanel& panel) : panel (panel)
    {
        const auto take = makeBuffer (fourBarChordProgression());
        processor.installMasterTake (take, 120.0);
        // Four bars at 120 BPM are 16 beats of half a second, hence the 8 seconds that the request
        // later reports as its loop duration.
        roll.setMidiData (take, 44100.0, 8.0, 120.0);
        panel.pianoRoll = &roll;
        panel.setAlertPresenter ([this] (const juce::String& title, const juce::String&) { alerts.add (title); });
        panel.setRequestSender (
            [this] (const juce::MidiBuffer& input, const juce::StringArray& ids, const juce::var& params,
                    GenerateRequestDispatcher::Completion onDone)
            {
                inputEvents = input.getNumEvents();
                sentIds = ids;
                sentParams = params;
                // The completion is kept and not called, so the request stays open until the test
                // finishes it by hand.
                complete = std::move (onDone);
            });
    }

    void click()
    {
        auto& generate = panel.getPrimaryGenerateButton();
        clickAt (generate, generate.getLocalBounds().getCentre());
    }

    // Refers to the test's panel without owning it. Once that panel is reset, click() must not be
    // called, though the caught values remain usable.
    QuickshotPanel& panel;
    juce::StringArray alerts;
    int inputEvents = 0;
    juce::StringArray sentIds;
    juce::var sentParams;
    GenerateRequestDispatcher::Completion complete;
};
} // namespace

TEST_F (QuickshotPanelTest, AClickSendsOneRequestAndWaitsForItsCompletion)
{
    auto panel = makePanel();
    CaughtClick caught (processor, roll, *panel);
    // The click reads the lane again. Without a chord there, the input would turn to melody and
    // the same action would send "chordgen".
    roll.showChordSegments (oneChord());
    clickAt (panel->getActionButton (1), { 10, 10 });

    caught.click();
    EXPECT_TRUE (caught.alerts.isEmpty()) << caught.alerts.joinIntoString (", ");
    EXPECT_EQ (caught.sentIds, juce::StringArray ("chord2melody"));
    EXPECT_GT (caught.inputEvents, 0);
    EXPECT_DOUBLE_EQ ((double) caught.sentParams.getProperty ("loopDurationSeconds", 0.0), 8.0);
    EXPECT_TRUE (caught.sentParams.getProperty ("precomputedChords", {}).isArray());
    EXPECT_DOUBLE_EQ ((double) caught.sentParams.getProperty ("chordTempo", 0.0), 120.0);
    EXPECT_FALSE (panel->getPrimaryGenerateButton().isEnabled());
    EXPECT_EQ (panel->getPrimaryGenerateButton().getText(), "Generating...");

    // An empty result list counts as a failure: the button is released, an alert appears and no
    // generation is added.
    caught.complete ({});
    EXPECT_TRUE (panel->getPrimaryGenerateButton().isEnabled());
    EXPECT_EQ (panel->getPrimaryGenerateButton().getText(), "Generate");
    EXPECT_EQ (caught.alerts, juce::StringArray ("Generation Failed"));
    EXPECT_EQ (processor.getGenerationManager().getNumGenerations(), 0);
}

TEST_F (QuickshotPanelTest, AtTheClickAChangedChordLaneSwitchesTheInputAndKeepsTheAction)
{
    auto panel = makePanel();
    CaughtClick caught (processor, roll, *panel);
    roll.showChordSegments (oneChord());
    panel->updateAutoDetection();
    clickAt (panel->getActionButton (1), { 10, 10 });
    // As in the detection test, a stored 0 makes it visible if the switch at the click were
    // written to the settings.
    storeChoice ("inputType", 0);

    roll.clearChordLane(); // a melody now, and nobody told the tab
    // The click runs detection before it chooses the algorithm, so the request already fits the
    // melody and carries no chords from the old lane.
    caught.click();
    EXPECT_EQ (panel->getInputType(), 1);
    EXPECT_EQ (panel->getAction(), 1);
    EXPECT_EQ (panel->getActionButton (1).getButtonText(), "Generate\nChords");
    EXPECT_EQ (caught.sentIds, juce::StringArray ("chordgen"));
    EXPECT_FALSE (caught.sentParams.hasProperty ("precomputedChords"));
    EXPECT_EQ ((int) storedChoice ("inputType"), 0);
}

TEST_F (QuickshotPanelTest, AnEmptyLoopIsRefusedWithAMessage)
{
    auto panel = makePanel();
    CaughtClick caught (processor, roll, *panel);
    roll.getModel().setLoop (2.0, 2.0);
    // Makes sure the model kept the zero-length loop as given; had it adjusted the range, the
    // refusal below would not be tested.
    ASSERT_LE (roll.getModel().getLoopEnd() - roll.getModel().getLoopStart(), 0.0);

    caught.click();
    EXPECT_EQ (caught.alerts, juce::StringArray ("Empty Loop Region"));
    EXPECT_TRUE (caught.sentIds.isEmpty());
    EXPECT_TRUE (panel->getPrimaryGenerateButton().isEnabled());
}

TEST_F (QuickshotPanelTest, ACompletionAfterThePanelIsGoneDoesNothing)
{
    auto panel = makePanel();
    CaughtClick caught (processor, roll, *panel);
    caught.click();
    // The click must have sent a request, or there would be no completion to call later.
    ASSERT_TRUE (caught.complete != nullptr);

    // The completion outlives the panel it came from. The result passed to it is not empty, so a
    // count of 0 comes from the panel being gone and not from a failed generation.
    panel.reset();
    juce::Array<Generation> results;
    results.add (makeTestGeneration ("late"));
    caught.complete (results);
    EXPECT_EQ (processor.getGenerationManager().getNumGenerations(), 0);
}

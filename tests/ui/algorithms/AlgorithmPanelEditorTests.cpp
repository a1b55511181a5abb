/*
 * Tests the algorithm panel's parameter editors: the value a row shows and hands on, what it puts
 * in the settings, and how its vary switch reaches the parameter states and the snapshot. A test
 * writes a settings file if it needs one, builds a PanelFixture that starts from it, calls settle
 * where the panel's first write-back has to be over, then works the rows and compares those
 * places. Calling reopen stands for closing the window and opening it again. The note range tests
 * at the end also put the panel in a window, because the picker opens over one.
 */
#include "AlgorithmPanelTestSupport.h"
#include "settings/SettingsManager.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Spelled as UTF-8 bytes and decoded explicitly, because a juce::String built from a plain char
// pointer expects ASCII. The octave row hands this text on while it stands at its default.
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

// What one row must look like when no settings exist yet. The key is the name the algorithm reads,
// which can differ from the settings key: expansionFactor is stored as factor, and maxMotifLength
// as maxLength. The fixture's row lookup is used with both kinds of name.
struct Default
{
    const char* card;
    const char* key;
    juce::String shown;
    bool varied;
};

// Built on the first call, from inside a running test, so dash has been initialised by then. A row
// whose default or vary state changes needs its line here changed, and often its stored value in
// the next test too.
const std::vector<Default>& firstStartValues()
{
    static const std::vector<Default> values {
        { "shrinkexpand", "expansionFactor", "1.25x", true },
        { "acidbass", "melodySource", "Patterns", false },
        { "acidbass", "accentPattern", "Classic 303", true },
        { "acidbass", "slideAmount", "30", false },
        { "acidbass", "noteDensity", "0.50", false },
        { "chordgen", "rhythmPattern", "Follow melody", false },
        { "chordgen", "harmonicVariation", "None", false },
        { "chordgen", "complexity", "Triad (3 notes)", false },
        { "motifextractor", "arrangement", "Sequential", false },
        { "motifextractor", "maxMotifLength", "8", false },
        { "motifextractor", "minMotifLength", "4", false },
        { "melodyvariationmarkov", "variation", "50", true },
        { "melodyvariationmarkov", "tonality", "Loose", false },
        { "melodyvariationmarkov", "density", "100", false },
        { "melodyvariationy", "intensity", "50", true },
        { "melodyvariationy", "rhythm", "Preserve", false },
        { "melodyvariationy", "tonality", "In Key", false },
        { "bassfromchord", "pattern", "Root Notes", true },
        { "bassfromchord", "density", "50", false },
        { "bassfromchord", "octave", dash, false },
        { "chordmelodyshuffle", "mode", "Auto", true },
        { "chordmelodyshuffle", "depth", "100", false },
        { "chordmelodyshuffle", "keepEnd", "true", false },
        { "chord2melody", "source", "Patterns", false },
        { "chord2melody", "density", "50", true },
        { "chord2melody", "noteLength", "60", false },
    };
    return values;
}

// Reads the value from the live settings tree without going through the file, which lets a test
// tell a stored value from a saved one. The pointer leads into the shared tree, so the value is
// copied out while the lock is still held. A path that does not exist gives a void var.
juce::var inMemory (const juce::String& card, const juce::String& key)
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock lock (settings->getLock());
    const auto* value = SettingsTree::find (settings->getConfigData(), { "algorithms", card, key });
    return value != nullptr ? *value : juce::var();
}

juce::File settingsFileOnDisk()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis").getChildFile ("config.json");
}

// The note range row is the last one of the chord2melody card, and this and the later tests reach
// it through back(). A row added after it would break them.
juce::String rangeButtonText (AlgorithmPanel& panel)
{
    return panel.getRows ("chord2melody").back()->rangeButton->getButtonText();
}
} // namespace

//==============================================================================
TEST (AlgorithmPanelEditors, AFirstStartShowsEveryDefaultAndItsVaryState)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    for (const auto& expected : firstStartValues())
    {
        auto& row = fixture.row (expected.card, expected.key);
        EXPECT_EQ (row.getHandedOnValue().toString(), expected.shown) << expected.card << " " << expected.key;
        EXPECT_EQ (row.isVaried(), expected.varied) << expected.card << " " << expected.key;
        // A row with an empty stateKey has no parameter state to compare, so just its shown value
        // and switch are checked.
        if (*row.spec.stateKey != 0)
        {
            EXPECT_EQ (panel.getParameterStates()[expected.card][row.spec.stateKey].vary, expected.varied)
                << expected.card << " " << expected.key;
        }
    }

    EXPECT_EQ (rangeButtonText (panel), "C2 - C4");
    // A card counts as enabled as soon as one of its rows is varied. These seven have a varied row
    // in the table above, while chordgen and motifextractor have none. An unknown card answers
    // false.
    for (const auto* card :
         { "shrinkexpand", "acidbass", "melodyvariationmarkov", "melodyvariationy", "bassfromchord", "chordmelodyshuffle", "chord2melody" })
        EXPECT_TRUE (panel.anyTogglesEnabled (card)) << card;
    EXPECT_FALSE (panel.anyTogglesEnabled ("chordgen"));
    EXPECT_FALSE (panel.anyTogglesEnabled ("motifextractor"));
    EXPECT_FALSE (panel.anyTogglesEnabled ("nosuchcard"));
    // The switch shows true, yet its parameter state holds no value until somebody clicks it. The
    // click in ChoicesComeBackInTheNextWindow is what fills it.
    EXPECT_TRUE (panel.getParameterStates()["chordmelodyshuffle"]["keepEnd"].value.isVoid());
}

TEST (AlgorithmPanelEditors, OnceUpTheSettingsHoldTheEditorsValuesButNoVaryKeys)
{
    PanelFixture fixture;
    // The values compared below are written once the panel is up, so the test has to let that
    // finish first.
    fixture.settle();

    struct Stored
    {
        const char* card;
        const char* key;
        double value;
    };
    // Lists are stored as one-based ids and chips as zero-based indices: 1.25x is the fifth factor
    // and is stored as 5, while Patterns is the first chip and is stored as 0. Sliders store their
    // number as it is.
    const Stored stored[] {
        { "shrinkexpand", "factor", 5 },
        { "acidbass", "melodySource", 0 },
        { "acidbass", "accentPattern", 2 },
        { "acidbass", "slideAmount", 30 },
        { "acidbass", "noteDensity", 0.5 },
        { "chordgen", "rhythmPattern", 1 },
        { "chordgen", "harmonicVariation", 1 },
        { "chordgen", "complexity", 1 },
        { "motifextractor", "arrangement", 1 },
        { "motifextractor", "maxLength", 8 },
        { "motifextractor", "minLength", 4 },
        { "melodyvariationmarkov", "variation", 50 },
        { "melodyvariationmarkov", "tonality", 2 },
        { "melodyvariationmarkov", "density", 100 },
        { "melodyvariationy", "intensity", 50 },
        { "bassfromchord", "pattern", 1 },
        { "bassfromchord", "density", 50 },
        { "chordmelodyshuffle", "mode", 1 },
        { "chordmelodyshuffle", "depth", 100 },
        { "chord2melody", "source", 0 },
        { "chord2melody", "density", 50 },
        { "chord2melody", "noteLength", 60 },
    };
    for (const auto& s : stored)
        EXPECT_NEAR ((double) storedAlgorithmValue (s.card, s.key), s.value, 1.0e-6) << s.card << " " << s.key;

    // These keys stay out of the settings although their editors show something. A vary key
    // appears after a click on its switch, the note range after it is confirmed, and the rhythm,
    // tonality and octave editors here are not kept at all.
    const std::pair<const char*, const char*> absent[] {
        { "shrinkexpand", "factorVary" }, { "acidbass", "accentPatternVary" }, { "chordmelodyshuffle", "keepEnd" },
        { "chord2melody", "lowNote" },    { "chord2melody", "highNote" },      { "chord2melody", "noteRangePreset" },
        { "melodyvariationy", "rhythm" }, { "melodyvariationy", "tonality" },  { "bassfromchord", "octave" },
    };
    for (const auto& [card, key] : absent)
        EXPECT_FALSE (hasStoredAlgorithmValue (card, key)) << card << " " << key;
}

//==============================================================================
struct RestoreCase
{
    const char* card;
    const char* settingsKey;
    const char* storedJson; ///< the value as it stands in the hand-edited file
    const char* shown;      ///< what the editor then hands on
    double writtenBack;     ///< what the settings hold once the window is up (a chip index it cannot show stays)
};

// GoogleTest prints a parameter through this operator, so a failing case reads like
// shrinkexpand.factor=12. It has to stay in the same namespace as RestoreCase to be found.
std::ostream& operator<< (std::ostream& out, const RestoreCase& c)
{
    return out << c.card << "." << c.settingsKey << "=" << c.storedJson;
}

class AlgorithmPanelRestore : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (AlgorithmPanelRestore, AHandEditedValueIsShownOrReplacedByTheDefault)
{
    const auto& c = GetParam();
    // The stored value is pasted in as raw JSON, so a case can hold a value of the wrong type: the
    // escaped quotes around two make it a string where a number belongs. The file must exist
    // before the fixture is built, because the panel takes its starting values from the settings.
    writeSettingsFile (juce::String ("{ \"algorithms\": { \"") + c.card + "\": { \"" + c.settingsKey + "\": " + c.storedJson + " } } }");

    PanelFixture fixture;
    fixture.settle();

    auto& row = fixture.row (c.card, c.settingsKey);
    EXPECT_EQ (row.getHandedOnValue().toString(), juce::String::fromUTF8 (c.shown));
    EXPECT_NEAR ((double) storedAlgorithmValue (c.card, c.settingsKey), c.writtenBack, 1.0e-6);
}

// The rule depends on the editor. A list id outside the list falls back to the default, which is
// also written back: factor 12 with nine items becomes 5. A chip index that has no chip shows the
// default but stays stored, as melodySource 5 does. A slider value below the range becomes the
// default and one above it the maximum, so slideAmount -1 gives 30 and 150 gives 100. Values
// within the range are rounded to the step, as 0.456 to 0.46.
INSTANTIATE_TEST_SUITE_P (
    EveryKindOfEditor, AlgorithmPanelRestore,
    ::testing::Values (
        RestoreCase { "shrinkexpand", "factor", "9", "4x", 9 }, RestoreCase { "shrinkexpand", "factor", "0", "1.25x", 5 },
        RestoreCase { "shrinkexpand", "factor", "12", "1.25x", 5 }, RestoreCase { "shrinkexpand", "factor", "\"two\"", "1.25x", 5 },
        RestoreCase { "acidbass", "melodySource", "1", "Random", 1 }, RestoreCase { "acidbass", "melodySource", "5", "Patterns", 5 },
        RestoreCase { "acidbass", "accentPattern", "4", "Offbeat", 4 }, RestoreCase { "acidbass", "slideAmount", "-1", "30", 30 },
        RestoreCase { "acidbass", "slideAmount", "150", "100", 100 }, RestoreCase { "acidbass", "noteDensity", "0.456", "0.46", 0.46 },
        RestoreCase { "chordgen", "rhythmPattern", "9", "Trance Gate", 9 },
        RestoreCase { "chordgen", "complexity", "-3", "Triad (3 notes)", 1 },
        RestoreCase { "motifextractor", "arrangement", "3", "Call-Response", 3 },
        RestoreCase { "motifextractor", "maxLength", "3", "8", 8 }, RestoreCase { "motifextractor", "maxLength", "20", "16", 16 },
        RestoreCase { "motifextractor", "minLength", "2.5", "4", 4 }, RestoreCase { "melodyvariationmarkov", "tonality", "3", "In Key", 3 },
        RestoreCase { "melodyvariationmarkov", "tonality", "0", "Loose", 2 },
        RestoreCase { "melodyvariationmarkov", "variation", "12.4", "12", 12 },
        RestoreCase { "melodyvariationy", "intensity", "80", "80", 80 }, RestoreCase { "bassfromchord", "pattern", "7", "Pitch Bender", 7 },
        RestoreCase { "bassfromchord", "pattern", "8", "Root Notes", 1 }, RestoreCase { "chordmelodyshuffle", "depth", "150", "100", 100 },
        RestoreCase { "chordmelodyshuffle", "depth", "-1", "100", 100 }, RestoreCase { "chordmelodyshuffle", "mode", "4", "Phrases", 4 },
        RestoreCase { "chord2melody", "source", "1", "Random", 1 }, RestoreCase { "chord2melody", "source", "2", "Patterns", 2 },
        RestoreCase { "chord2melody", "noteLength", "20", "20", 20 }));

//==============================================================================
TEST (AlgorithmPanelEditors, StoredVaryStatesAreShownAndActOnTheNextGenerate)
{
    // The flags go against the defaults on purpose: slideAmount and minLength start unvaried,
    // while accentPattern, factor and variation start varied. A flag that was ignored would
    // therefore show up below.
    writeSettingsFile (R"({ "algorithms": {
        "acidbass": { "slideAmountVary": true, "accentPatternVary": false },
        "shrinkexpand": { "factorVary": false },
        "melodyvariationmarkov": { "variationVary": false },
        "motifextractor": { "minLengthVary": true },
        "chordmelodyshuffle": { "keepEnd": false, "keepEndVary": true } } })");

    PanelFixture fixture;
    auto& panel = *fixture.panel;

    EXPECT_TRUE (fixture.row ("acidbass", "slideAmount").isVaried());
    EXPECT_TRUE (panel.getParameterStates()["acidbass"]["slideAmount"].vary);
    EXPECT_FALSE (panel.getParameterStates()["acidbass"]["accentPattern"].vary);
    // The factor row is the one varied by default on this card, so a stored false switches the
    // whole card off.
    EXPECT_FALSE (panel.anyTogglesEnabled ("shrinkexpand"));
    EXPECT_FALSE (panel.anyTogglesEnabled ("melodyvariationmarkov"));
    EXPECT_TRUE (panel.anyTogglesEnabled ("motifextractor"));
    // The flag is stored as minLengthVary but has to arrive under minMotifLength, the name used in
    // the parameter states.
    EXPECT_TRUE (panel.getParameterStates()["motifextractor"]["minMotifLength"].vary);

    // Restoring a stored false changes what the row hands on and its vary flag, but the state's
    // value stays void, since no click has happened.
    auto& keepEnd = fixture.row ("chordmelodyshuffle", "keepEnd");
    EXPECT_EQ (keepEnd.getHandedOnValue().toString(), "false");
    EXPECT_TRUE (panel.getParameterStates()["chordmelodyshuffle"]["keepEnd"].value.isVoid());
    EXPECT_TRUE (panel.getParameterStates()["chordmelodyshuffle"]["keepEnd"].vary);

    // The snapshot has to carry the restored flags too. It also tells a parameter whose switch is
    // off from one that has no switch, such as melodySource.
    const auto snapshot = panel.takeSnapshot();
    const auto* acid = snapshot.findCard ("acidbass");
    ASSERT_NE (acid, nullptr);
    EXPECT_TRUE (acid->findParameter ("slideAmount")->vary);
    EXPECT_FALSE (acid->findParameter ("accentPattern")->vary);
    EXPECT_FALSE (acid->findParameter ("melodySource")->hasVarySwitch);
}

TEST (AlgorithmPanelEditors, AVaryClickStoresItsKeyUnderTheSettingsKey)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;
    fixture.settle();

    // This row starts varied, so a single click switches it off. The state changes and the flag is
    // stored as an explicit false, which the next window can tell from a key that is absent.
    clickAt (*fixture.row ("acidbass", "accentPattern").varySwitch, { 5, 5 });
    EXPECT_FALSE (panel.getParameterStates()["acidbass"]["accentPattern"].vary);
    EXPECT_EQ (storedAlgorithmValue ("acidbass", "accentPatternVary"), juce::var (false));

    // The motif lengths keep their flags under the names the algorithm reads.
    clickAt (*fixture.row ("motifextractor", "maxLength").varySwitch, { 5, 5 });
    EXPECT_TRUE (panel.getParameterStates()["motifextractor"]["maxMotifLength"].vary);
    EXPECT_EQ (storedAlgorithmValue ("motifextractor", "maxLengthVary"), juce::var (true));
    // The card had no varied row at the start, so this one click is what enables it.
    EXPECT_TRUE (panel.anyTogglesEnabled ("motifextractor"));
}

TEST (AlgorithmPanelEditors, EditorsThatAreNotKeptWriteNothing)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;
    fixture.settle();

    // The changes made here must reach the handed-on values and the parameter states but not the
    // settings. Id 2 of the rhythm list hands on Vary, and chip index 2 of the octave row hands on
    // 1.
    auto& rhythm = fixture.row ("melodyvariationy", "rhythm");
    rhythm.list->setSelectedId (2, juce::sendNotificationSync);
    clickAt (*rhythm.varySwitch, { 5, 5 });
    clickAt (*fixture.row ("melodyvariationy", "tonality").varySwitch, { 5, 5 });
    auto& octave = fixture.row ("bassfromchord", "octave");
    octave.chips->setSelectedIndex (2);
    clickAt (*octave.varySwitch, { 5, 5 });
    // Messages still waiting could carry a late write, so they are delivered before the settings
    // are searched for the keys.
    EXPECT_TRUE (runPendingMessages());

    EXPECT_EQ (rhythm.getHandedOnValue().toString(), "Vary");
    EXPECT_EQ (octave.getHandedOnValue().toString(), "1");
    EXPECT_TRUE (panel.getParameterStates()["melodyvariationy"]["rhythm"].vary);
    EXPECT_TRUE (panel.getParameterStates()["melodyvariationy"]["tonality"].vary);
    EXPECT_TRUE (panel.getParameterStates()["bassfromchord"]["octave"].vary);
    for (const auto* key : { "rhythm", "rhythmVary", "tonality", "tonalityVary" })
        EXPECT_FALSE (hasStoredAlgorithmValue ("melodyvariationy", key)) << key;
    for (const auto* key : { "octave", "octaveVary" })
        EXPECT_FALSE (hasStoredAlgorithmValue ("bassfromchord", key)) << key;

    // A new window starts them at their defaults again.
    fixture.reopen();
    EXPECT_EQ (fixture.row ("melodyvariationy", "rhythm").getHandedOnValue().toString(), "Preserve");
    EXPECT_EQ (fixture.row ("bassfromchord", "octave").getHandedOnValue().toString(), dash);
    EXPECT_FALSE (fixture.row ("bassfromchord", "octave").isVaried());
}

TEST (AlgorithmPanelEditors, ChoicesComeBackInTheNextWindow)
{
    PanelFixture fixture;
    fixture.settle();

    // The notifications are synchronous, so the panel has handled each change by the time the next
    // line runs.
    fixture.row ("bassfromchord", "pattern").list->setSelectedId (2, juce::sendNotificationSync);
    fixture.row ("bassfromchord", "density").slider->setValue (30.0, juce::sendNotificationSync);
    clickAt (*fixture.row ("chordmelodyshuffle", "keepEnd").onOffSwitch, { 5, 5 });
    // The same click leaves two forms behind: the text false in the parameter state and a boolean
    // false in the settings.
    EXPECT_EQ (fixture.panel->getParameterStates()["chordmelodyshuffle"]["keepEnd"].value, juce::var ("false"));
    EXPECT_EQ (storedAlgorithmValue ("bassfromchord", "pattern"), juce::var (2));
    EXPECT_EQ ((double) storedAlgorithmValue ("bassfromchord", "density"), 30.0);
    EXPECT_EQ (storedAlgorithmValue ("chordmelodyshuffle", "keepEnd"), juce::var (false));

    // Closing and opening the window again.
    fixture.reopen();
    EXPECT_EQ (fixture.row ("bassfromchord", "pattern").getHandedOnValue().toString(), "Walking");
    EXPECT_EQ (fixture.row ("bassfromchord", "density").getHandedOnValue().toString(), "30");
    EXPECT_EQ (fixture.row ("chordmelodyshuffle", "keepEnd").getHandedOnValue().toString(), "false");
}

TEST (AlgorithmPanelEditors, AChipClickStoresAndSavesEvenOnTheSelectedChip)
{
    PanelFixture fixture;
    fixture.settle();
    // With the file removed after the panel has settled, its return shows that the click itself
    // saved.
    ASSERT_TRUE (settingsFileOnDisk().deleteFile());

    auto& method = fixture.row ("chord2melody", "source");
    // Chip 0 is already selected on a first start, so the selection does not change here. The
    // click must store and save all the same.
    clickAt (*method.chips->chips[0], { 5, 5 });
    EXPECT_TRUE (settingsFileOnDisk().existsAsFile());
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "source"), juce::var (0));

    clickAt (*method.chips->chips[1], { 5, 5 });
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "source"), juce::var (1));
    EXPECT_EQ (method.getHandedOnValue().toString(), "Random");
}

TEST (AlgorithmPanelEditors, ASliderDragSavesTheFileOnceItEnds)
{
    PanelFixture fixture;
    fixture.settle();
    // The card's editors have to be on show for the slider to get a width, without which the mouse
    // positions below would mean nothing. The width check makes sure that the drag, which ends at
    // x = 40, stays inside the slider.
    fixture.panel->showParametersForAlgorithm ("acidbass");
    auto& slide = *fixture.row ("acidbass", "slideAmount").slider;
    ASSERT_GT (slide.getWidth(), 60);
    ASSERT_TRUE (settingsFileOnDisk().deleteFile());

    const auto y = slide.getHeight() / 2;
    slide.mouseDown (mouseAt (slide, { 10, y }));
    for (int x = 12; x < 40; x += 4)
        slide.mouseDrag (mouseAt (slide, { x, y }));

    // Every step is in the settings, none on disk yet.
    const auto dragged = slide.getValue();
    // The drag has to have moved the slider off its default of 30, or the comparison that follows
    // would prove nothing.
    EXPECT_NE (dragged, 30.0);
    EXPECT_NEAR ((double) inMemory ("acidbass", "slideAmount"), dragged, 1.0e-6);
    EXPECT_FALSE (settingsFileOnDisk().existsAsFile());

    // Releasing the mouse is what writes the file. The value is read again afterwards, because the
    // release at x = 40 may have moved it once more.
    slide.mouseUp (mouseAt (slide, { 40, y }, {}));
    EXPECT_TRUE (settingsFileOnDisk().existsAsFile());
    EXPECT_NEAR ((double) storedAlgorithmValue ("acidbass", "slideAmount"), slide.getValue(), 1.0e-6);
}

TEST (AlgorithmPanelEditors, ATypedValueIsSnappedToTheStepAndKeptInTheRange)
{
    PanelFixture fixture;
    fixture.settle();

    auto& slide = fixture.row ("acidbass", "slideAmount");
    // The slider works in whole steps up to 100, so 99.7 becomes 100. The density slider further
    // down has a step of 0.01 and ends at 0.80, so 0.456 becomes 0.46 and 3.0 is held at 0.80.
    slide.slider->setValue (99.7, juce::sendNotificationSync);
    EXPECT_EQ (slide.getHandedOnValue().toString(), "100");

    auto& density = fixture.row ("acidbass", "noteDensity");
    density.slider->setValue (0.456, juce::sendNotificationSync);
    EXPECT_EQ (density.getHandedOnValue().toString(), "0.46");
    density.slider->setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (density.getHandedOnValue().toString(), "0.80");
    EXPECT_NEAR ((double) storedAlgorithmValue ("acidbass", "noteDensity"), 0.8, 1.0e-6);
}

TEST (AlgorithmPanelEditors, SliderValuesGoOutAsTheAlgorithmsReadThem)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // Without decimals the value is cut off towards zero, so 49.99 gives 49 and -3.7 gives -3.
    // With two decimals it is rounded, and a tie goes away from zero: 0.125 is exact in binary and
    // gives 0.13, where rounding to even would give 0.12.
    for (const auto& c : { Case { 50.0, 0, "50" }, Case { 49.99, 0, "49" }, Case { -3.7, 0, "-3" }, Case { 0.5, 2, "0.50" },
                           Case { 0.125, 2, "0.13" }, Case { 0.455, 2, "0.46" }, Case { 0.0625, 2, "0.06" }, Case { -0.125, 2, "-0.13" } })
        EXPECT_EQ (AlgorithmParameterRow::formatSliderValue (c.value, c.decimals), c.text) << c.value;
}

//==============================================================================
TEST (AlgorithmPanelEditors, AStoredNoteRangeIsBroughtIntoWhatThePickerCanShow)
{
    struct Case
    {
        const char* json;
        int low, high, preset;
        const char* text;
    };
    // Notes are held to 0..127, a reversed pair is put in order, and the range spans at least 12
    // semitones. So 70 and 60 become 60 and 70, and the upper note then rises to 72. At 127 there
    // is no room above, so the lower note drops to 115 instead. Presets run from 0 to 3, and an
    // index outside them becomes 4, which stands for a custom range.
    const Case cases[] {
        { "{}", 48, 72, 1, "C2 - C4" },
        { R"({ "lowNote": 40, "highNote": 70, "noteRangePreset": 4 })", 40, 70, 4, "E1 - A#3" },
        { R"({ "lowNote": -5, "highNote": 200, "noteRangePreset": 9 })", 0, 127, 4, "C-2 - G8" },
        { R"({ "lowNote": 70, "highNote": 60, "noteRangePreset": 2 })", 60, 72, 2, "C3 - C4" },
        { R"({ "lowNote": 127, "highNote": 127, "noteRangePreset": -1 })", 115, 127, 4, "G7 - G8" },
    };

    for (const auto& c : cases)
    {
        // These are the defaults, so the empty object checks that a valid range passes through
        // unchanged.
        int low = 48, high = 72, preset = 1;
        const auto stored = juce::JSON::parse (c.json);
        if (stored.hasProperty ("lowNote"))
        {
            low = stored["lowNote"];
            high = stored["highNote"];
            preset = stored["noteRangePreset"];
        }
        AlgorithmParameterRow::sanitiseNoteRange (low, high, preset);
        EXPECT_EQ (low, c.low) << c.json;
        EXPECT_EQ (high, c.high) << c.json;
        EXPECT_EQ (preset, c.preset) << c.json;
    }

    // The third case again, this time through the file, to show that the panel applies the same
    // limits when it loads a stored range.
    writeSettingsFile (R"({ "algorithms": { "chord2melody": { "lowNote": -5, "highNote": 200, "noteRangePreset": 9 } } })");
    PanelFixture fixture;
    auto& range = *fixture.panel->getRows ("chord2melody").back();
    EXPECT_EQ (range.getLowNote(), 0);
    EXPECT_EQ (range.getHighNote(), 127);
    EXPECT_EQ (range.getRangePreset(), 4);
    EXPECT_EQ (range.rangeButton->getButtonText(), "C-2 - G8");
}

TEST (AlgorithmPanelEditors, AConfirmedRangeIsShownAndStored)
{
    PanelFixture fixture;
    auto& range = *fixture.panel->getRows ("chord2melody").back();
    // The range is applied without the picker, which separates the storing from the overlay's own
    // behaviour. The three settings keys are written together.
    range.applyNoteRange (40, 70, 4);

    EXPECT_EQ (range.rangeButton->getButtonText(), "E1 - A#3");
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "lowNote"), juce::var (40));
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "highNote"), juce::var (70));
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "noteRangePreset"), juce::var (4));

    const auto snapshot = fixture.panel->takeSnapshot();
    const auto* card = snapshot.findCard ("chord2melody");
    ASSERT_NE (card, nullptr);
    // One row edits both notes, but the snapshot lists them as two integer parameters, so an
    // algorithm can look up either by name.
    EXPECT_EQ (card->findParameter ("lowNote")->value, juce::var (40));
    EXPECT_EQ (card->findParameter ("highNote")->value, juce::var (70));
    EXPECT_EQ (card->findParameter ("lowNote")->kind, AlgorithmEditorSnapshot::Parameter::Kind::integer);
}

TEST (AlgorithmPanelEditors, TheRangeButtonOpensOnePickerOverTheWindow)
{
    PanelFixture fixture;
    Window window (*fixture.panel);
    fixture.panel->showParametersForAlgorithm ("chord2melody");
    auto& range = *fixture.panel->getRows ("chord2melody").back();

    EXPECT_EQ (fixture.panel->getNoteRangeOverlay(), nullptr);
    range.rangeButton->triggerClick();
    // A triggered click is delivered through the message loop, so the overlay is not there yet
    // when triggerClick returns.
    runMessageLoopUntil ([&] { return fixture.panel->getNoteRangeOverlay() != nullptr; });
    auto* first = fixture.panel->getNoteRangeOverlay();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getLowNote(), 48);
    EXPECT_EQ (first->getHighNote(), 72);
    EXPECT_EQ (first->getPresetIndex(), 1);
    EXPECT_EQ (first->getNumPresets(), 4);

    range.rangeButton->triggerClick();
    // A second click replaces the overlay. The old pointer is compared but not followed, because
    // what it pointed to may be gone by now.
    runMessageLoopUntil ([&] { return fixture.panel->getNoteRangeOverlay() != first; });
    EXPECT_NE (fixture.panel->getNoteRangeOverlay(), nullptr);
}

//==============================================================================
TEST (AlgorithmPanelEditors, TheSnapshotListsEveryCardInGridOrderAndOrdersTheMotifLengths)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;
    // The cards are clicked in the opposite order to the grid, so the selected ids below show that
    // the snapshot follows the grid and not the clicks.
    fixture.clickCard ("motifextractor");
    fixture.clickCard ("acidbass");
    // This leaves the minimum of 7 above the maximum of 5. The snapshot has to swap them, so that
    // an algorithm gets 5 as the minimum and 7 as the maximum.
    fixture.row ("motifextractor", "maxLength").slider->setValue (5.0, juce::sendNotificationSync);
    fixture.row ("motifextractor", "minLength").slider->setValue (7.0, juce::sendNotificationSync);

    const auto snapshot = panel.takeSnapshot();
    ASSERT_EQ (snapshot.cards.size(), 9u);
    EXPECT_EQ (snapshot.cards.front().id, "chordmelodyshuffle");
    EXPECT_EQ (snapshot.cards.back().id, "shrinkexpand");
    EXPECT_EQ (snapshot.getSelectedIds(), (juce::StringArray { "acidbass", "motifextractor" }));
    EXPECT_FALSE (snapshot.input.hasPianoRoll);

    const auto* motif = snapshot.findCard ("motifextractor");
    EXPECT_EQ ((double) motif->findParameter ("minMotifLength")->value, 5.0);
    EXPECT_EQ ((double) motif->findParameter ("maxMotifLength")->value, 7.0);

    const auto* factor = snapshot.findCard ("shrinkexpand")->findParameter ("expansionFactor");
    // A list goes out as its text and not as the id 5 that the settings hold. Its nine items
    // travel along with it.
    EXPECT_EQ (factor->value, juce::var ("1.25x"));
    EXPECT_EQ (factor->items.size(), 9);
    EXPECT_TRUE (factor->vary);
    const auto* density = snapshot.findCard ("acidbass")->findParameter ("noteDensity");
    EXPECT_EQ (density->kind, AlgorithmEditorSnapshot::Parameter::Kind::slider);
    EXPECT_DOUBLE_EQ (density->step, 0.01);
    EXPECT_DOUBLE_EQ (density->minimum, 0.05);
    // The snapshot gives the switch a real boolean even though its parameter state is still void
    // at this point.
    EXPECT_EQ (snapshot.findCard ("chordmelodyshuffle")->findParameter ("keepEnd")->value, juce::var (true));
}

//==============================================================================
namespace
{
/** The chord-to-melody card edited in a window, its picker opened by the range button. */
struct OpenPicker
{
    OpenPicker() : window (*fixture.panel)
    {
        fixture.panel->showParametersForAlgorithm ("chord2melody");
        range().rangeButton->triggerClick();
        // GoogleTest's fatal assertions cannot be used in a constructor, so a picker that fails to
        // open is reported here without stopping the test.
        EXPECT_TRUE (runMessageLoopUntil ([this] { return fixture.panel->getNoteRangeOverlay() != nullptr; })) << "the picker opens";
    }

    AlgorithmParameterRow& range() { return *fixture.panel->getRows ("chord2melody").back(); }
    // Valid once the picker has been opened. The panel still returns the overlay after it has
    // closed, when it merely has no parent, and the tests below use that to see whether it is
    // open.
    NoteRangeOverlay& picker() { return *fixture.panel->getNoteRangeOverlay(); }

    // The fixture has to be declared before the window, which is built around the fixture's panel
    // and is destroyed first.
    PanelFixture fixture;
    Window window;
};
} // namespace

TEST (AlgorithmPanelNoteRange, APresetConfirmedWithDoneIsShownAndStored)
{
    OpenPicker open;
    ASSERT_EQ (open.picker().getParentComponent(), &open.window);
    EXPECT_TRUE (open.picker().getPresetButton (1).getToggleState());

    // Choosing a preset changes the picker alone. The settings are checked before Done is pressed
    // to show that nothing has been stored yet.
    open.picker().getPresetButton (0).triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.picker().getPresetIndex() == 0; }));
    EXPECT_FALSE (hasStoredAlgorithmValue ("chord2melody", "lowNote"));

    open.picker().getDoneButton().triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.range().getRangePreset() == 0; }));
    // Preset 0 covers notes 36 to 59. Note names count note 0 as C-2, so 36 is C1 and 59 is B2.
    EXPECT_EQ (open.range().rangeButton->getButtonText(), "C1 - B2");
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "lowNote"), juce::var (36));
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "highNote"), juce::var (59));
    EXPECT_EQ (storedAlgorithmValue ("chord2melody", "noteRangePreset"), juce::var (0));
    EXPECT_EQ (open.picker().getParentComponent(), nullptr);
}

TEST (AlgorithmPanelNoteRange, CloseAndEscapeKeepTheRangeAndWriteNothing)
{
    OpenPicker open;
    // A preset is chosen before each way out, so that there is a pending choice for closing to
    // discard.
    open.picker().getPresetButton (2).triggerClick();
    open.picker().getCloseButton().triggerClick();
    runMessageLoopUntil ([&] { return open.picker().getParentComponent() == nullptr; });
    EXPECT_EQ (open.picker().getParentComponent(), nullptr);

    open.range().rangeButton->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return open.picker().getParentComponent() != nullptr; })) << "the picker opens again";
    open.picker().getPresetButton (3).triggerClick();
    // The key goes straight to the picker, with no need for keyboard focus. The result has to be
    // true, which tells JUCE that the key was used up.
    EXPECT_TRUE (open.picker().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    EXPECT_EQ (open.range().rangeButton->getButtonText(), "C2 - C4");
    EXPECT_EQ (open.range().getRangePreset(), 1);
    EXPECT_FALSE (hasStoredAlgorithmValue ("chord2melody", "lowNote"));
    EXPECT_FALSE (hasStoredAlgorithmValue ("chord2melody", "noteRangePreset"));
}

TEST (AlgorithmPanelNoteRange, ACustomRangeOpensThePickerWithNoPresetSelected)
{
    OpenPicker open;
    open.range().applyNoteRange (40, 70, 4);
    // The picker is already open on the default range. Another click has to bring it up with the
    // row's current notes, so the wait looks for 40 and not merely for an overlay.
    open.range().rangeButton->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.picker().getLowNote() == 40; }));

    EXPECT_EQ (open.picker().getHighNote(), 70);
    EXPECT_EQ (open.picker().getPresetIndex(), 4);
    // The custom index 4 has no button of its own, so the four preset buttons must all be off.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (open.picker().getPresetButton (i).getToggleState()) << i;
}

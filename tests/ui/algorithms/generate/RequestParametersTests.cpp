/*
 * Pins down what an editor snapshot turns into when it is handed to the algorithms: the key names,
 * their order, and whether a value travels as text or as a number. Several tests start from the
 * default snapshot, change an editor or two, build the parameter object and read it back as text.
 * Others feed an AlgorithmInput to the chord and tempo code, which clips chords to the loop and
 * shifts them so that the loop starts at zero.
 */
#include "EditorSnapshotFixture.h"

#include "ui/algorithms/AlgorithmInput.h"
#include "ui/algorithms/AlgorithmRequestParameters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvantis::test;
using Params = AlgorithmRequestParameters;

namespace
{
juce::StringArray keysOf (const juce::var& params)
{
    // Properties come back in the order they were first set, so comparing this list checks writing
    // order as well as presence. A var that holds no object gives an empty list.
    juce::StringArray keys;
    if (auto* object = params.getDynamicObject())
        for (const auto& property : object->getProperties())
            keys.add (property.name.toString());
    return keys;
}

// The octave chip's text for no fixed octave. It is built through CharPointer_UTF8 because
// juce::String expects plain ASCII from a bare char pointer.
const juce::String dash { juce::CharPointer_UTF8 ("\xe2\x80\x94") };
} // namespace

TEST (RequestValueForms, SlidersAreHandedOnAsTheTextsTheAlgorithmsCompare)
{
    struct Case
    {
        double value;
        const char* whole;
        const char* twoDecimals;
    };
    // Whole numbers are cut towards zero, not rounded: 49.9 gives 49, -3.7 gives -3, and -0.5
    // gives 0 without a minus sign. Two decimals are rounded with halves away from zero: 0.625 is
    // exact in binary and must give 0.63, where rounding ties to even would give 0.62.
    const Case cases[] {
        { 50.0, "50", "50.00" }, { 49.9, "49", "49.90" }, { -3.7, "-3", "-3.70" }, { 0.0, "0", "0.00" },   { 0.5, "0", "0.50" },
        { 0.375, "0", "0.38" },  { 0.625, "0", "0.63" },  { 0.456, "0", "0.46" },  { -0.5, "0", "-0.50" }, { 0.001, "0", "0.00" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Params::toWholeNumberText (c.value), c.whole) << c.value;
        EXPECT_EQ (Params::toTwoDecimalText (c.value), c.twoDecimals) << c.value;
    }
}

TEST (RequestParameters, EveryCardHandsOnItsEditorsUnderTheAlgorithmsKeys)
{
    auto snapshot = defaultEditorSnapshot();
    struct Case
    {
        const char* card;
        std::vector<std::pair<const char*, const char*>> keys;
    };
    // The pairs stand in the order the keys must be written, because whole key lists are compared.
    // The dash pointer stays valid since the string behind it is a namespace-level constant.
    const Case cases[] {
        { "shrinkexpand", { { "expansionFactor", "1.25x" } } },
        { "acidbass",
          { { "melodySource", "Patterns" }, { "accentPattern", "Classic 303" }, { "slideAmount", "30" }, { "noteDensity", "0.50" } } },
        { "chordgen", { { "rhythmPattern", "Follow melody" }, { "harmonicVariation", "None" }, { "complexity", "Triad (3 notes)" } } },
        { "motifextractor", { { "arrangement", "Sequential" }, { "maxMotifLength", "8" }, { "minMotifLength", "4" } } },
        { "melodyvariationmarkov", { { "variation", "50" }, { "tonality", "Loose" }, { "density", "100" } } },
        { "melodyvariationy", { { "intensity", "50" }, { "rhythm", "Preserve" }, { "tonality", "In Key" } } },
        { "bassfromchord",
          { { "pattern", "Root Notes" }, { "density", "50" }, { "octave", dash.toRawUTF8() }, { "octaveEnabled", "false" } } },
        { "chordmelodyshuffle", { { "mode", "Auto" }, { "depth", "100" }, { "keepEnd", "true" } } },
        { "chord2melody",
          { { "source", "Patterns" }, { "density", "50" }, { "noteLength", "60" }, { "lowNote", "48" }, { "highNote", "72" } } },
    };

    for (const auto& c : cases)
    {
        const auto* card = snapshot.findCard (c.card);
        ASSERT_NE (card, nullptr) << c.card;
        const auto params = Params::forCard (*card, snapshot);

        juce::StringArray expectedKeys;
        for (const auto& [key, value] : c.keys)
        {
            expectedKeys.add (key);
            EXPECT_EQ (textOf (params, key), juce::String (juce::CharPointer_UTF8 (value))) << c.card << "/" << key;
        }
        // The default snapshot leads to no chord keys, so just these two common keys follow the
        // card's own.
        expectedKeys.addArray (juce::StringArray { "variationCount", "loopDurationSeconds" });
        EXPECT_EQ (keysOf (params), expectedKeys) << c.card;
    }

    // Comparing texts can't tell a number from its text, so the value types are checked here on
    // their own.
    const auto chord2melody = Params::forCard (*snapshot.findCard ("chord2melody"), snapshot);
    EXPECT_TRUE (chord2melody["lowNote"].isInt());
    EXPECT_TRUE (chord2melody["variationCount"].isInt());
    EXPECT_DOUBLE_EQ ((double) chord2melody["loopDurationSeconds"], 2.0);
}

TEST (RequestParameters, TheOctaveChipDecidesWhetherTheOctaveIsFixed)
{
    // "0" is a real octave and must switch the flag on; of these chips only the dash leaves it
    // off.
    const std::pair<juce::String, const char*> cases[] { { dash, "false" }, { "0", "true" }, { "2", "true" } };
    for (const auto& [chip, enabled] : cases)
    {
        auto snapshot = defaultEditorSnapshot();
        editorOf (snapshot, "bassfromchord", "octave").value = chip;
        const auto params = Params::forCard (*snapshot.findCard ("bassfromchord"), snapshot);
        EXPECT_EQ (textOf (params, "octave"), chip);
        EXPECT_EQ (textOf (params, "octaveEnabled"), enabled) << chip;
    }
}

TEST (RequestParameters, AMotifMinimumAboveTheMaximumGoesOutInOrder)
{
    auto snapshot = defaultEditorSnapshot();
    // Maximum 4 and minimum 8 contradict each other, so the two values are swapped on the way out.
    editorOf (snapshot, "motifextractor", "maxMotifLength").value = 4.0;
    editorOf (snapshot, "motifextractor", "minMotifLength").value = 8.0;

    const auto params = Params::forCard (*snapshot.findCard ("motifextractor"), snapshot);
    EXPECT_EQ (textOf (params, "maxMotifLength"), "8");
    EXPECT_EQ (textOf (params, "minMotifLength"), "4");
}

TEST (RequestParameters, ChordsAreClippedToTheLoopAndTimedFromItsStart)
{
    AlgorithmInput input;
    input.hasPianoRoll = true;
    input.loopStart = 1.0;
    input.loopEnd = 3.0;
    input.tempo = 96.0;
    input.chords = {
        { 0, "Major", 0.0, 1.0001 }, // overlaps by exactly 0.0001 s (rounding aside): left out
        { 2, "Minor", 0.5, 1.5 },    // starts before the loop
        { 7, "Dom7", 1.5, 2.5 },     // inside
        { 9, "Minor", 2.9, 5.0 },    // ends after it
        { 4, "Major", 3.0, 4.0 },    // touches the end only
    };

    const auto chords = Params::clipChordsToLoop (input);
    ASSERT_EQ (chords.size(), 3);

    // Times count from the loop start at 1.0: the chord from 0.5 to 1.5 is cut to 1.0 to 1.5 and
    // becomes 0.0 to 0.5, and the one from 2.9 to 5.0 is cut at 3.0, giving 1.9 to 2.0.
    const double expected[][2] { { 0.0, 0.5 }, { 0.5, 1.5 }, { 1.9, 2.0 } };
    const int roots[] { 2, 7, 9 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) chords[i]["root"], roots[i]);
        EXPECT_NEAR ((double) chords[i]["startTime"], expected[i][0], 1e-9);
        EXPECT_NEAR ((double) chords[i]["endTime"], expected[i][1], 1e-9);
    }
    EXPECT_EQ (keysOf (chords[0]), (juce::StringArray { "root", "type", "startTime", "endTime" }));
    EXPECT_EQ (chords[1]["type"].toString(), "Dom7");

    juce::DynamicObject object;
    Params::writeCommonKeys (object, 3, input);
    // The var shares ownership and deletes its object with the last reference, so it gets a heap
    // copy instead of the object on the stack.
    EXPECT_EQ (keysOf (juce::var (new juce::DynamicObject (object))),
               (juce::StringArray { "variationCount", "precomputedChords", "chordTempo", "loopDurationSeconds" }));
    EXPECT_DOUBLE_EQ ((double) object.getProperty ("chordTempo"), 96.0);
}

TEST (RequestParameters, AChordSpanningTheLoopBecomesOneChordOfItsLength)
{
    AlgorithmInput input;
    input.loopStart = 0.5;
    input.loopEnd = 2.5;
    input.chords = { { 5, "Major", 0.0, 10.0 } };

    const auto chords = Params::clipChordsToLoop (input);
    ASSERT_EQ (chords.size(), 1);
    EXPECT_DOUBLE_EQ ((double) chords[0]["startTime"], 0.0);
    EXPECT_DOUBLE_EQ ((double) chords[0]["endTime"], 2.0);
}

TEST (RequestParameters, WithoutChordsInTheLoopNeitherChordKeyIsWritten)
{
    AlgorithmInput input;
    input.loopStart = 0.0;
    input.loopEnd = 2.0;
    // One chord begins exactly at the loop end; the other overlaps the loop by 0.00005 s, which is
    // too short to count.
    input.chords = { { 0, "Major", 2.0, 4.0 }, { 0, "Major", 1.99995, 3.0 } };

    juce::DynamicObject object;
    // Both keys are set beforehand so that the test shows writeChords removing leftovers, not
    // merely adding nothing.
    object.setProperty ("precomputedChords", juce::Array<juce::var> { 1 });
    object.setProperty ("chordTempo", 100.0);
    Params::writeChords (object, input);
    EXPECT_FALSE (object.hasProperty ("precomputedChords"));
    EXPECT_FALSE (object.hasProperty ("chordTempo"));
}

TEST (RequestParameters, AJointObjectWritesTheCardsInWritingOrderThenTheCommonKeys)
{
    auto snapshot = defaultEditorSnapshot();
    // The cards are switched on in another order than their keys come out: the factor, then the
    // bass keys, then the shuffle keys.
    switchOn (snapshot, { "chordmelodyshuffle", "shrinkexpand", "acidbass" });
    snapshot.resultsCount = 4;

    const auto params = Params::forSelectedCards (snapshot);
    EXPECT_EQ (keysOf (params),
               (juce::StringArray { "expansionFactor", "melodySource", "accentPattern", "slideAmount", "noteDensity", "mode", "depth",
                                    "keepEnd", "variationCount", "loopDurationSeconds" }));
    EXPECT_EQ ((int) params["variationCount"], 4);
}

TEST (RequestParameters, CardsThatHandOnTheSameKeyAreNoticed)
{
    struct Case
    {
        std::vector<const char*> cards;
        bool share;
    };
    // Two cards share keys when both write the same name. The common keys, such as variationCount,
    // must not count, or the false rows with several cards would turn true.
    const Case cases[] {
        { { "melodyvariationmarkov", "chord2melody" }, true },     // density
        { { "melodyvariationmarkov", "melodyvariationy" }, true }, // tonality
        { { "bassfromchord", "chord2melody" }, true },             // density
        { { "acidbass", "chordgen", "shrinkexpand" }, false },
        { { "melodyvariationy", "bassfromchord" }, false },
        { { "chord2melody" }, false },
    };

    for (const auto& c : cases)
    {
        auto snapshot = defaultEditorSnapshot();
        for (auto* id : c.cards)
            switchOn (snapshot, { id });
        EXPECT_EQ (Params::selectedCardsShareKeys (snapshot), c.share) << c.cards.front();
    }
}

TEST (ChordTempo, TheFirstUsableTempoOfRollRecordingAndHostWinsElse120)
{
    struct Case
    {
        double roll, recording, host, expected;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // A tempo is usable when it is finite and above zero. In the row nan, inf, 0.0 none passes, so
    // 120 is used; in nan, 84.5, 130.0 the recording wins over the host.
    const Case cases[] = {
        { 97.0, 110.0, 130.0, 97.0 }, { 0.0, 110.0, 130.0, 110.0 }, { -5.0, 0.0, 130.0, 130.0 },
        { nan, inf, 0.0, 120.0 },     { 0.0, 0.0, 0.0, 120.0 },     { nan, 84.5, 130.0, 84.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (AlgorithmInput::chordTempoFor (c.roll, c.recording, c.host), c.expected)
            << c.roll << " " << c.recording << " " << c.host;
}

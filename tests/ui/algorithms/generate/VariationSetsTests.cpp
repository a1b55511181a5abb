/*
 * Covers how a card's varying parameters become a series of parameter sets, one per result.
 * Sliders are spread around their current value, choice lists are shuffled behind the current
 * item, and a switch alternates; the first set keeps what the user has chosen. Where a shuffled
 * order matters, scripted or constant draws replace chance, so the outcome can be written out
 * exactly. Many tests go through varyOne, which lets a single parameter vary and generates the
 * sets from the card's base object.
 */
#include "EditorSnapshotFixture.h"

#include "ui/algorithms/AlgorithmRequestParameters.h"
#include "ui/algorithms/VariationParameterSets.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvantis::test;
using Sets = VariationParameterSets;

namespace
{
/** Scripted draws, replayed in order (then 0). */
Sets::RandomSource scripted (std::vector<int> draws)
{
    // Both pointers are shared because the returned function may be copied; each copy then reads
    // on from the same position instead of starting the script again.
    auto queue = std::make_shared<std::vector<int>> (std::move (draws));
    auto next = std::make_shared<size_t> (0);
    return [queue, next] (int upperExclusive)
    {
        const auto value = *next < queue->size() ? (*queue)[(*next)++] : 0;
        // A scripted value outside the asked range would make a shuffle swap with an item that
        // does not exist, so a script that does not fit the number of items is reported here.
        EXPECT_GE (value, 0);
        EXPECT_LT (value, upperExclusive);
        return value;
    };
}

int firstDraw (int) { return 0; }

juce::StringArray valuesOf (const std::vector<juce::var>& sets, const char* key)
{
    juce::StringArray values;
    for (const auto& set : sets)
        values.add (textOf (set, key));
    return values;
}

/** The card's base object with only `parameterKey` varying. */
std::vector<juce::var> varyOne (AlgorithmEditorSnapshot& snapshot, const char* cardId, const char* parameterKey, int count,
                                const Sets::RandomSource& random = firstDraw)
{
    // Clearing first means that no other parameter uses up scripted draws, and that the same
    // snapshot can be passed in again. Editor values stay as the caller set them, but the vary
    // switches and resultsCount are changed in the caller's snapshot.
    varyNothing (snapshot);
    editorOf (snapshot, cardId, parameterKey).vary = true;
    snapshot.resultsCount = count;
    const auto& card = *snapshot.findCard (cardId);
    return Sets::generate (card, AlgorithmRequestParameters::forCard (card, snapshot), count, random);
}
} // namespace

TEST (VariationSpread, KeepsTheValueFirstAndRunsAQuarterEitherSideInsideTheRange)
{
    struct Case { float current; int count; float minimum, maximum; std::vector<float> expected; };
    // The band runs from 75 to 125 percent of the current value, cut to the range, with count
    // evenly spaced points. The point nearest the current value is dropped and the value itself
    // goes first: for 60 and 5 the points are 45, 52.5, 60, 67.5 and 75, and 60 moves to the
    // front. At 0 the band has no width, so the values are all equal.
    const Case cases[] {
        { 60.0f, 5, 0.0f, 100.0f, { 60.0f, 45.0f, 52.5f, 67.5f, 75.0f } },
        { 60.0f, 4, 0.0f, 100.0f, { 60.0f, 45.0f, 65.0f, 75.0f } },   // 55 and 65 tie: the first gives way
        { 60.0f, 2, 0.0f, 100.0f, { 60.0f, 75.0f } },
        { 100.0f, 3, 0.0f, 100.0f, { 100.0f, 75.0f, 87.5f } },        // the band is cut at the maximum
        { 8.0f, 3, 4.0f, 16.0f, { 8.0f, 6.0f, 10.0f } },
        { 3.0f, 2, 3.0f, 8.0f, { 3.0f, 3.75f } },
        { 0.8f, 2, 0.05f, 0.8f, { 0.8f, 0.6f } },
        { 0.0f, 3, 0.0f, 100.0f, { 0.0f, 0.0f, 0.0f } },
        { 50.0f, 1, 0.0f, 100.0f, { 50.0f } },
        { 150.0f, 1, 0.0f, 100.0f, { 100.0f } },                      // the current value, brought into range
        { 150.0f, 3, 0.0f, 100.0f, { 100.0f, 75.0f, 87.5f } },
        { 0.01f, 3, 0.05f, 0.8f, { 0.05f, 0.05625f, 0.0625f } },      // below the range: spread from its floor
        { 50.0f, 0, 0.0f, 100.0f, {} },
    };

    for (const auto& c : cases)
    {
        const auto values = Sets::spread (c.current, c.count, c.minimum, c.maximum);
        ASSERT_EQ (values.size(), c.expected.size()) << c.current;
        for (size_t i = 0; i < values.size(); ++i)
        {
            // The values may be off by float rounding, but the range limits below are checked
            // without tolerance.
            EXPECT_NEAR (values[i], c.expected[i], 1e-5f) << c.current << " #" << i;
            EXPECT_GE (values[i], c.minimum);
            EXPECT_LE (values[i], c.maximum);
        }
    }
}

TEST (VariationSets, SpreadSlidersAreHandedOnInTheirEditorsForm)
{
    struct Case { const char* card; const char* key; double current; int count; juce::StringArray expected; };
    // Converting to text can produce duplicates: 3 with two sets spreads to 3 and 3.75, and both
    // are cut to "3". Whole-number sliders turn 52.5 into "52", while noteDensity rounds 0.375 to
    // "0.38". The "0.60" after "0.80" shows the band ending at 0.8; with room up to 1.0, the tie
    // between 0.6 and 1.0 would have left 1.0.
    const Case cases[] {
        { "acidbass", "slideAmount", 60.0, 5, { "60", "45", "52", "67", "75" } },
        { "acidbass", "noteDensity", 0.5, 3, { "0.50", "0.38", "0.63" } },
        { "acidbass", "noteDensity", 0.8, 2, { "0.80", "0.60" } },
        { "motifextractor", "maxMotifLength", 8.0, 3, { "8", "6", "10" } },
        { "motifextractor", "minMotifLength", 3.0, 2, { "3", "3" } },
        { "melodyvariationmarkov", "density", 100.0, 3, { "100", "75", "87" } },
        { "chord2melody", "noteLength", 60.0, 1, { "60" } },
    };

    for (const auto& c : cases)
    {
        auto snapshot = defaultEditorSnapshot();
        editorOf (snapshot, c.card, c.key).value = c.current;
        const auto sets = varyOne (snapshot, c.card, c.key, c.count);
        EXPECT_EQ (valuesOf (sets, c.key), c.expected) << c.card << "/" << c.key;
    }
}

TEST (VariationSets, AChoiceKeepsTheCurrentItemFirstThenTheOthersThenRepeats)
{
    auto snapshot = defaultEditorSnapshot();
    editorOf (snapshot, "melodyvariationmarkov", "tonality").value = "In Key";

    // Shuffling [Free, Loose] draws once (i = 1): 1 keeps the order, 0 swaps it.
    auto sets = varyOne (snapshot, "melodyvariationmarkov", "tonality", 5, scripted ({ 1 }));
    // Five sets are more than the three items, so sets four and five show the current item again.
    EXPECT_EQ (valuesOf (sets, "tonality"), (juce::StringArray { "In Key", "Free", "Loose", "In Key", "In Key" }));

    sets = varyOne (snapshot, "melodyvariationmarkov", "tonality", 2, scripted ({ 0 }));
    EXPECT_EQ (valuesOf (sets, "tonality"), (juce::StringArray { "In Key", "Loose" }));
}

TEST (VariationSets, ChoicesComeFromTheEditorsOwnItems)
{
    auto snapshot = defaultEditorSnapshot();
    editorOf (snapshot, "bassfromchord", "pattern").value = "Pitch Bender";
    editorOf (snapshot, "chordgen", "rhythmPattern").value = "Trance Gate";

    const auto bass = varyOne (snapshot, "bassfromchord", "pattern", 7);
    const auto patterns = valuesOf (bass, "pattern");
    EXPECT_EQ (patterns[0], "Pitch Bender");
    EXPECT_EQ (std::set<juce::String> (patterns.begin(), patterns.end()).size(), 7u); // every item once

    // The first scripted draw is 7, which passes the script's range check only if the list has at
    // least eight items besides the current one.
    const auto chords = varyOne (snapshot, "chordgen", "rhythmPattern", 3, scripted ({ 7, 0 }));
    EXPECT_EQ (textOf (chords[0], "rhythmPattern"), "Trance Gate");
    for (const auto& value : valuesOf (chords, "rhythmPattern"))
        EXPECT_TRUE (editorOf (snapshot, "chordgen", "rhythmPattern").items.contains (value)) << value;
}

TEST (VariationSets, AListShowingNoItemFallsBackToItsDefaultChoice)
{
    auto snapshot = defaultEditorSnapshot();
    editorOf (snapshot, "shrinkexpand", "expansionFactor").value = juce::String(); // a stored id without an item
    // With a count of 1 the only set is the current choice, so the fallback shows up directly
    // instead of among shuffled items.
    const auto sets = varyOne (snapshot, "shrinkexpand", "expansionFactor", 1);
    EXPECT_EQ (textOf (sets[0], "expansionFactor"), "1.25x");
}

TEST (VariationSets, KeepEndAlternatesFromTheSwitchsState)
{
    for (const bool switchOn : { true, false })
    {
        auto snapshot = defaultEditorSnapshot();
        editorOf (snapshot, "chordmelodyshuffle", "keepEnd").value = switchOn;
        const auto sets = varyOne (snapshot, "chordmelodyshuffle", "keepEnd", 4);
        const juce::String first = switchOn ? "true" : "false", second = switchOn ? "false" : "true";
        EXPECT_EQ (valuesOf (sets, "keepEnd"), (juce::StringArray { first, second, first, second }));
    }
}

TEST (VariationSets, SetZeroIsTheUsersCurrentChoiceOfEveryVariedParameter)
{
    auto snapshot = defaultEditorSnapshot();
    auto& card = cardOf (snapshot, "acidbass");
    // Each parameter that has a vary switch varies here. With one set there is nothing to spread
    // or shuffle beyond the current values, so the default random source cannot affect the
    // expected texts.
    for (auto& parameter : card.parameters)
        parameter.vary = parameter.hasVarySwitch;
    editorOf (snapshot, "acidbass", "accentPattern").value = "Offbeat";
    editorOf (snapshot, "acidbass", "slideAmount").value = 90.0;
    editorOf (snapshot, "acidbass", "noteDensity").value = 0.3;

    const auto base = AlgorithmRequestParameters::forCard (card, snapshot);
    const auto sets = Sets::generate (card, base, 1);
    ASSERT_EQ (sets.size(), 1u);
    EXPECT_EQ (textOf (sets[0], "accentPattern"), "Offbeat");
    EXPECT_EQ (textOf (sets[0], "slideAmount"), "90");
    EXPECT_EQ (textOf (sets[0], "noteDensity"), "0.30");
    EXPECT_EQ ((int) sets[0]["variationCount"], 1);
}

TEST (VariationSets, EachSetIsANewObjectSharingOnlyNestedValues)
{
    auto snapshot = defaultEditorSnapshot();
    snapshot.input.chords = { { 0, "Major", 0.0, 2.0 } };
    const auto sets = varyOne (snapshot, "acidbass", "slideAmount", 3);
    const auto& card = *snapshot.findCard ("acidbass");
    const auto base = AlgorithmRequestParameters::forCard (card, snapshot);

    ASSERT_EQ (sets.size(), 3u);
    sets[0].getDynamicObject()->setProperty ("slideAmount", "99");
    EXPECT_NE (textOf (sets[1], "slideAmount"), "99");
    EXPECT_EQ (textOf (base, "slideAmount"), "30");

    // The key order of the base object is kept; only the varied values and the count differ.
    for (const auto& set : sets)
    {
        // The count is replaced under its existing key, so a set has as many keys as the base and
        // the same first key.
        EXPECT_EQ (set.getDynamicObject()->getProperties().size(), base.getDynamicObject()->getProperties().size());
        EXPECT_EQ (set.getDynamicObject()->getProperties().getName (0).toString(), "melodySource");
        EXPECT_TRUE (set["precomputedChords"].isArray());
    }
    // Pointers are compared, not contents: the sets share one chord array, so changing a chord
    // through one set would show in the other.
    EXPECT_EQ (sets[1]["precomputedChords"].getArray(), sets[2]["precomputedChords"].getArray());
}

TEST (VariationSets, ACountBelowOneGivesTheBaseItselfAndNoVaryGivesPlainCopies)
{
    auto snapshot = defaultEditorSnapshot();
    const auto& card = *snapshot.findCard ("chordgen");
    const auto base = AlgorithmRequestParameters::forCard (card, snapshot);

    const auto none = Sets::generate (card, base, 0);
    ASSERT_EQ (none.size(), 1u);
    // The returned var refers to the caller's own object, so changing it would change the base as
    // well.
    EXPECT_EQ (none[0].getDynamicObject(), base.getDynamicObject());

    const auto copies = Sets::generate (card, base, 3); // chordgen varies nothing at a first start
    ASSERT_EQ (copies.size(), 3u);
    for (const auto& copy : copies)
    {
        EXPECT_EQ ((int) copy["variationCount"], 1);
        EXPECT_EQ (textOf (copy, "complexity"), "Triad (3 notes)");
    }
}

TEST (VariationChoices, TheShuffleDrawsFromTheEndAsFisherYates)
{
    // Others of current 0 among 5: [1, 2, 3, 4]; draws for i = 3, 2, 1.
    const auto indexes = Sets::choiceIndexes (0, 5, 5, scripted ({ 0, 2, 0 }));
    // i=3, j=0: [4, 2, 3, 1]; i=2, j=2: same; i=1, j=0: [2, 4, 3, 1]
    EXPECT_EQ (indexes, (std::vector<int> { 0, 2, 4, 3, 1 }));

    // More sets than items still give the full count. With a single item the result is index 0
    // throughout, even though the current index passed in, 1, lies outside the list.
    EXPECT_EQ (Sets::choiceIndexes (2, 3, 5, firstDraw).size(), 5u);
    EXPECT_EQ (Sets::choiceIndexes (1, 1, 3, firstDraw), (std::vector<int> { 0, 0, 0 })); // one item only
    EXPECT_TRUE (Sets::choiceIndexes (0, 3, 0, firstDraw).empty());
}

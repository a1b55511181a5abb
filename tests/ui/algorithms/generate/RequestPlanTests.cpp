/*
 * Checks how one click is split into requests: how many, for which cards, in what order and with
 * which variationCount. Each test fills a snapshot, calls build with a fixed draw in place of
 * chance, and looks at the returned list. Cards travel together in one request as long as none
 * varies and no two share a parameter key; otherwise each card is sent on its own, and a varying
 * card gets one request per result.
 */
#include "EditorSnapshotFixture.h"

#include "ui/algorithms/GenerateRequestPlan.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** Always draws 0: the shuffle then keeps the other items in a fixed rotation. */
int firstDraw (int) { return 0; }

// One table line: the cards to switch on, the editors to vary and the requests that must come out,
// in order. A varying card appears count times in expected, each time with variationCount 1.
struct Row
{
    const char* name;
    std::vector<const char*> cards;
    int count;
    std::vector<std::pair<const char*, const char*>> varied; // card, parameter key
    std::vector<std::pair<const char*, int>> expected;       // ids of each request (joined by "+"), variationCount
};
} // namespace

TEST (GenerateRequestPlan, RequestsPerClickFollowTheVarySwitchesAndSharedKeys)
{
    // Cards may be listed in any order, but requests follow grid order: shrinkexpand,
    // chordmelodyshuffle, acidbass come out as chordmelodyshuffle, then four times acidbass, then
    // shrinkexpand. One varying card is enough to split up the whole selection, though the other
    // two still ask for their 4 results in a single request each.
    const Row rows[] {
        { "one card, no Vary", { "acidbass" }, 3, {}, { { "acidbass", 3 } } },
        { "two cards without a shared key go together in grid order", { "chordgen", "acidbass" }, 3, {},
          { { "acidbass+chordgen", 3 } } },
        { "a varying card goes set by set, the other card whole", { "acidbass", "chordgen" }, 3, { { "chordgen", "complexity" } },
          { { "acidbass", 3 }, { "chordgen", 1 }, { "chordgen", 1 }, { "chordgen", 1 } } },
        { "three cards, count 4, one varying", { "shrinkexpand", "chordmelodyshuffle", "acidbass" }, 4, { { "acidbass", "slideAmount" } },
          { { "chordmelodyshuffle", 4 }, { "acidbass", 1 }, { "acidbass", 1 }, { "acidbass", 1 }, { "acidbass", 1 }, { "shrinkexpand", 4 } } },
        { "count 1 with Vary still goes set by set", { "shrinkexpand" }, 1, { { "shrinkexpand", "expansionFactor" } },
          { { "shrinkexpand", 1 } } },
        { "cards sharing density go card by card", { "melodyvariationmarkov", "chord2melody" }, 2, {},
          { { "melodyvariationmarkov", 2 }, { "chord2melody", 2 } } },
        { "cards sharing tonality go card by card", { "melodyvariationy", "melodyvariationmarkov" }, 1, {},
          { { "melodyvariationmarkov", 1 }, { "melodyvariationy", 1 } } },
        { "nothing selected sends nothing", {}, 5, {}, {} },
    };

    for (const auto& row : rows)
    {
        auto snapshot = defaultEditorSnapshot();
        // A first start has some vary switches on, which would split requests the rows expect
        // whole, so they are cleared before a row sets its own.
        varyNothing (snapshot);
        for (auto* id : row.cards)
            switchOn (snapshot, { id });
        for (const auto& [card, key] : row.varied)
            editorOf (snapshot, card, key).vary = true;
        snapshot.resultsCount = row.count;

        const auto requests = GenerateRequestPlan::build (snapshot, firstDraw);
        // The loop below indexes both lists together, so a size mismatch has to stop the test
        // here.
        ASSERT_EQ (requests.size(), row.expected.size()) << row.name;
        for (size_t i = 0; i < requests.size(); ++i)
        {
            EXPECT_EQ (requests[i].algorithmIds.joinIntoString ("+"), row.expected[i].first) << row.name << " #" << i;
            EXPECT_EQ ((int) requests[i].params["variationCount"], row.expected[i].second) << row.name << " #" << i;
        }
    }
}

TEST (GenerateRequestPlan, EachCardKeepsItsOwnDensityAndTonality)
{
    auto snapshot = defaultEditorSnapshot();
    varyNothing (snapshot);
    switchOn (snapshot, { "melodyvariationmarkov", "chord2melody", "melodyvariationy", "bassfromchord" });
    editorOf (snapshot, "melodyvariationmarkov", "density").value = 90.0;
    editorOf (snapshot, "bassfromchord", "density").value = 20.0;
    editorOf (snapshot, "chord2melody", "density").value = 40.0;
    editorOf (snapshot, "melodyvariationmarkov", "tonality").value = "Free";
    editorOf (snapshot, "melodyvariationy", "tonality").value = "In Key";
    editorOf (snapshot, "melodyvariationy", "intensity").vary = true;
    snapshot.resultsCount = 2;

    const auto requests = GenerateRequestPlan::build (snapshot, firstDraw);
    // Count 2 gives two requests for melodyvariationy, whose intensity varies, and one for each of
    // the other three cards: 2 + 3 = 5.
    ASSERT_EQ (requests.size(), 5u);

    // A joint object has room for just one density and one tonality, so the densities 90, 20 and
    // 40 can survive side by side only in separate objects.
    for (const auto& request : requests)
    {
        const auto id = request.algorithmIds[0];
        const auto& params = request.params;
        if (id == "melodyvariationmarkov")
        {
            EXPECT_EQ (textOf (params, "density"), "90");
            EXPECT_EQ (textOf (params, "tonality"), "Free");
        }
        else if (id == "bassfromchord")
            EXPECT_EQ (textOf (params, "density"), "20");
        else if (id == "chord2melody")
            EXPECT_EQ (textOf (params, "density"), "40");
        else if (id == "melodyvariationy")
        {
            EXPECT_EQ (textOf (params, "tonality"), "In Key");
            EXPECT_FALSE (params.getDynamicObject()->hasProperty ("density"));
        }

        // No card's request carries another card's keys.
        if (id != "bassfromchord")
        {
            EXPECT_FALSE (params.getDynamicObject()->hasProperty ("octaveEnabled")) << id;
        }
        if (id != "chord2melody")
        {
            EXPECT_FALSE (params.getDynamicObject()->hasProperty ("lowNote")) << id;
        }
    }

    // Card by card: the objects are distinct, so no request can change another's.
    EXPECT_NE (requests[0].params.getDynamicObject(), requests[1].params.getDynamicObject());
}

TEST (GenerateRequestPlan, TheVarySwitchesOnAtAFirstStartMakeThoseCardsVary)
{
    // Factor, Accent, Variation, Intensity, Pattern, Mode and the chord-to-melody Density are on.
    const std::pair<const char*, bool> cards[] {
        { "shrinkexpand", true }, { "acidbass", true }, { "chordgen", false }, { "motifextractor", false },
        { "melodyvariationmarkov", true }, { "melodyvariationy", true }, { "bassfromchord", true },
        { "chordmelodyshuffle", true }, { "chord2melody", true },
    };

    for (const auto& [id, varies] : cards)
    {
        // The switches are left as they are at a first start: a varying card sends 3 requests, and
        // a card without a varying parameter sends 1 for all 3 results.
        auto snapshot = defaultEditorSnapshot();
        switchOn (snapshot, { id });
        snapshot.resultsCount = 3;
        EXPECT_EQ (GenerateRequestPlan::build (snapshot, firstDraw).size(), varies ? 3u : 1u) << id;
    }
}

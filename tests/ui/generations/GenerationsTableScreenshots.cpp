#include "GenerationsTableTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using Row = GenerationRowComponent;

namespace
{
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** A varied list: several algorithms and a language-model result, one favourite. */
void addVariedGenerations (TableRig& rig, int count)
{
    const char* algorithms[] { "acidbass", "chordgen", "melodyvariationy", "", "shrinkexpand" };
    const char* types[] { "Acid Bass", "Chord Generator", "Variation Y", "LLM", "Time Stretch" };
    juce::Array<Generation> batch;
    for (int i = 0; i < count; ++i)
    {
        auto g = makeRowGeneration (juce::String (types[i % 5]) + " " + juce::String (i / 5 + 1), algorithms[i % 5]);
        g.transformationType = types[i % 5];
        std::vector<FixtureNote> notes;
        for (int n = 0; n < 8; ++n)
            notes.push_back ({ 48 + ((n * 7 + i * 3) % 24), n * 0.5 + (i % 3) * 0.25, 0.5 });
        g.midi = makeBuffer (notes);
        g.isFavorite = i % 4 == 1;
        batch.add (g);
    }
    rig.manager().addGenerations (batch);
    for (int i = 0; i < rig.table->getNumRows(); ++i)
        rig.row (i).clearFlash();
}

juce::Image shoot (TableRig& rig)
{
    return render (*rig.table);
}
} // namespace

TEST (GenerationsTableScreenshots, EmptyThreeAndThirty)
{
    TableRig rig;
    auto empty = shoot (rig);
    save (empty, "GenerationsTable-empty");
    EXPECT_EQ (argbAt (empty, 10, 300), 0xff1a1a1au);
    EXPECT_EQ (argbAt (empty, 5, 5), 0xff282828u) << "header";

    addVariedGenerations (rig, 3);
    auto three = shoot (rig);
    save (three, "GenerationsTable-3-generations");
    EXPECT_EQ (argbAt (three, 690, 28 + 2), 0xff262626u) << "first row, even";
    EXPECT_EQ (argbAt (three, 690, 28 + 47), 0xff1a1a1au) << "second row, odd";

    TableRig many;
    addVariedGenerations (many, 30);
    auto thirty = shoot (many);
    save (thirty, "GenerationsTable-30-generations");
    EXPECT_EQ (thirty.getHeight(), 600);
}

TEST (GenerationsTableScreenshots, GroupedWithReceivers)
{
    FakeReceiver bass ("Bass"), lead ("Receiver 2");
    TableRig rig;
    addVariedGenerations (rig, 10);
    rig.manager().setTargetReceiverUuid (rig.manager().getGenerations()[0].id, bass.uuid);
    rig.manager().setTargetReceiverUuid (rig.manager().getGenerations()[5].id, bass.uuid);
    rig.table->setReceiverMode (true);
    rig.table->setGroupingMode (1);
    for (int i = 0; i < rig.table->getNumRows(); ++i)
        rig.row (i).clearFlash();
    auto bySource = shoot (rig);
    save (bySource, "GenerationsTable-grouped-by-source");
    EXPECT_EQ (argbAt (bySource, 37, 28 + 16), 0xffff8c00u) << "group dot";

    rig.table->setGroupingMode (2);
    save (shoot (rig), "GenerationsTable-grouped-by-receiver");
    ASSERT_FALSE (rig.table->getGroups().empty());
    EXPECT_EQ (rig.table->getGroups()[0].displayName, "'Bass'");
}

TEST (GenerationsTableScreenshots, PlayingArmedAndLive)
{
    TableRig rig;
    addVariedGenerations (rig, 6);
    rig.clickCell (1, &Row::getPlayArea);
    rig.driver.processBlock();
    clickAt (rig.row (3), { 600, 20 }); // armed while row 1 plays: takes over in the next block
    rig.table->getPlayback().relocatePlayingRow (1);
    rig.table->rebuildRows (false);
    auto playing = shoot (rig);
    save (playing, "GenerationsTable-row-playing-and-armed");
    EXPECT_EQ (argbAt (playing, 1, 28 + 3 * 45 + 20), 0xffff8c00u) << "armed bar";

    TableRig live;
    addVariedGenerations (live, 6);
    live.processor.setLiveModeEnabled (true);
    live.clickCell (0, &Row::getPlayArea);
    live.clickCell (2, &Row::getPlayArea);
    live.table->toggleExpandedRow (2);
    for (int i = 0; i < live.table->getNumRows(); ++i)
        live.row (i).clearFlash();
    save (shoot (live), "GenerationsTable-live-clips");
}

TEST (GenerationsTableScreenshots, FavouritesFilterAndExpandedRow)
{
    TableRig rig;
    addVariedGenerations (rig, 12);
    rig.table->setShowFavoritesOnly (true);
    auto favourites = shoot (rig);
    save (favourites, "GenerationsTable-favourites-filter");
    EXPECT_EQ (rig.table->getNumRows(), 3);

    rig.table->setShowFavoritesOnly (false);
    rig.table->toggleExpandedRow (0);
    rig.clickCell (0, &Row::getSelectArea);
    save (shoot (rig), "GenerationsTable-expanded-row");
    EXPECT_EQ (argbAt (shoot (rig), 690, 28 + 100), 0xff242424u) << "details area";
}

TEST (GenerationsTableScreenshots, EmptyFavouritesFilter)
{
    TableRig rig;
    addVariedGenerations (rig, 1);
    rig.table->setShowFavoritesOnly (true);
    save (shoot (rig), "GenerationsTable-favourites-filter-empty");
}

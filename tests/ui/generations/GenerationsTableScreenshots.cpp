/*
 * Shoots the generations table in a real editor window in several states: empty, short, long,
 * grouped, playing, filtered and narrow. It then checks chosen pixels, row counts, drawn text and
 * tooltips. Most tests build a WindowTable, which generates real rows, then click switches or row
 * cells and call settle() before they take a picture or read the rows. The later tests collect the
 * drawn glyphs through inkOf and charactersOf, so that they can measure where text ends and tell
 * whether it was cut. Some switches keep their state between windows, so those tests look at a
 * switch before clicking it.
 */
#include "GenerationsTableTestSupport.h"
#include "helpers/TestHome.h"
#include "ui/ShownEditor.h"
#include "ui/generations/RightPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using Row = GenerationRowComponent;

namespace
{
/** The window's generations table with real results of a dropped phrase: a chord phrase through
    `cards` of the Pro tab, `variations` of each. */
struct WindowTable
{
    explicit WindowTable (std::initializer_list<const char*> cards = { "acidbass", "chordgen", "melodyvariationy", "bassfromchord" },
                          int variations = 1)
    {
        shown.dropPhrase ("chords1.mid");
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // generation is recorded and the test carries on.
        EXPECT_TRUE (shown.generateInProTab (cards, variations));
        shown.settleRows();
    }

    GenerationsTable& table() { return shown.table(); }
    // Looks the row up at each call and dereferences it unchecked, so the index must be that of a
    // row now in the table.
    Row& row (int displayIndex) { return *table().getRow (displayIndex); }

    /** Clicks the centre of a strip cell of a row, as a user does. */
    void clickCell (int displayIndex, juce::Rectangle<int> (Row::*area)() const noexcept)
    {
        // The area getter is called on the row itself, so its centre is already in the row's
        // coordinates, which the click needs.
        clickAt (row (displayIndex), (row (displayIndex).*area)().getCentre());
        settle();
    }

    void settle()
    {
        // The pending rebuild comes first, so that settling applies to the rows it leaves behind.
        table().flushPendingRebuild();
        shown.settleRows();
    }

    /** A point of a row in the table's coordinates. */
    juce::Point<int> inRow (int displayIndex, juce::Point<int> p) { return table().getLocalPoint (&row (displayIndex), p); }

    juce::Image shoot (const juce::String& name) { return shown.shoot (table(), name); }

    // Owns the window, so references got from table() and row() must not outlive this object.
    ShownEditor shown;
};
} // namespace

TEST (GenerationsTableScreenshots, EmptyThreeAndThirty)
{
    // No phrase is dropped here, so the table has no rows.
    ShownEditor fresh;
    auto empty = fresh.shoot (fresh.table(), "GenerationsTable-empty");
    EXPECT_EQ (argbAt (empty, 10, 300), 0xff1a1a1au);
    EXPECT_EQ (argbAt (empty, 5, 5), 0xff282828u) << "header";

    WindowTable three ({ "acidbass", "chordgen", "melodyvariationy" });
    auto image = three.shoot ("GenerationsTable-3-generations");
    // Samples near the right edge to hit plain row background. At y = 30 the point is in the first
    // row, at y = 75 in the second.
    const auto right = three.table().getWidth() - 10;
    EXPECT_EQ (argbAt (image, right, 28 + 2), 0xff262626u) << "first row, even";
    EXPECT_EQ (argbAt (image, right, 28 + 47), 0xff1a1a1au) << "second row, odd";

    // Four cards with eight variations each ask for 32 rows, which leaves two to spare over the 30
    // required below.
    WindowTable many ({ "acidbass", "chordgen", "melodyvariationy", "bassfromchord" }, 8);
    ASSERT_GE (many.table().getNumRows(), 30);
    auto thirty = many.shoot ("GenerationsTable-30-generations");
    EXPECT_EQ (thirty.getHeight(), image.getHeight()) << "the table keeps the window's height";
    EXPECT_TRUE (many.table().getViewport().isVerticalScrollBarShown());
}

TEST (GenerationsTableScreenshots, GroupedWithReceivers)
{
    FakeReceiver bass ("Bass"), lead ("Receiver 2");
    // Four cards with two variations each give 8 rows, so display indices 0 and 5 both exist.
    WindowTable rig ({ "acidbass", "chordgen", "melodyvariationy", "bassfromchord" }, 2);
    ShownEditor::click (rig.shown.generations().getReceiverToggle());
    rig.settle();
    for (const int routed : { 0, 5 })
    {
        auto& chips = rig.row (routed).getReceiverChips();
        // The chip is found by the receiver's uuid, so the click does not depend on the order of
        // the chips.
        for (const auto& chip : chips.getChips())
            if (chip.uuid == bass.uuid)
                clickAt (chips, chip.bounds.getCentre().toInt());
    }
    rig.settle();
    ShownEditor::click (rig.shown.generations().getGroupBySourceToggle());
    rig.settle();
    auto bySource = rig.shoot ("GenerationsTable-grouped-by-source");
    EXPECT_EQ (argbAt (bySource, 37, 28 + 16), 0xffff8c00u) << "group dot";

    ShownEditor::click (rig.shown.generations().getGroupByReceiverToggle());
    rig.settle();
    rig.shoot ("GenerationsTable-grouped-by-receiver");
    ASSERT_FALSE (rig.table().getGroups().empty());
    // Rows 0 and 5 were both routed to Bass and none was clicked onto the other receiver, so the
    // first group must carry Bass's name, in single quotes.
    EXPECT_EQ (rig.table().getGroups()[0].displayName, "'Bass'");
}

TEST (GenerationsTableScreenshots, PlayingArmedAndLive)
{
    WindowTable rig ({ "acidbass", "chordgen", "melodyvariationy" }, 2);
    rig.clickCell (1, &Row::getPlayArea);
    // One block is run so that row 1 is playing before row 3 is clicked. No further block is run
    // before the picture, which keeps row 3 armed.
    rig.shown.driver.processBlock();
    rig.clickCell (3, &Row::getPlayArea); // armed while row 1 plays: takes over in the next block
    auto playing = rig.shoot ("GenerationsTable-row-playing-and-armed");
    // The picture is of the whole table, so the point 1 pixel in from the row's left edge is
    // converted to table coordinates.
    const auto armedBar = rig.inRow (3, { 1, 20 });
    EXPECT_EQ (argbAt (playing, armedBar.x, armedBar.y), 0xffff8c00u) << "armed bar";

    WindowTable live ({ "acidbass", "chordgen", "melodyvariationy" }, 2);
    ShownEditor::click (live.shown.generations().getLiveModeToggle());
    live.clickCell (0, &Row::getPlayArea);
    live.clickCell (2, &Row::getPlayArea);
    live.clickCell (2, &Row::getExpandArea);
    live.shoot ("GenerationsTable-live-clips");
    // Asks the processor, not the switch, so that the click is known to have taken effect beyond
    // the panel.
    EXPECT_TRUE (live.shown.processor.isLiveModeEnabled());
}

TEST (GenerationsTableScreenshots, FavouritesFilterAndExpandedRow)
{
    WindowTable rig ({ "acidbass", "chordgen", "melodyvariationy" }, 4);
    // Marks three of the 12 rows (three cards with four variations each), hence the counts of 3
    // with the filter on and 12 with it off.
    for (const int favourite : { 1, 5, 9 })
        rig.clickCell (favourite, &Row::getFavoriteArea);
    ShownEditor::click (rig.shown.generations().getFavoritesFilterButton());
    // The row count is polled while messages run, because the list may not have changed yet when
    // the click returns.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.table().getNumRows() == 3; }));
    rig.settle();
    rig.shoot ("GenerationsTable-favourites-filter");
    EXPECT_EQ (rig.table().getNumRows(), 3);

    ShownEditor::click (rig.shown.generations().getFavoritesFilterButton());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.table().getNumRows() == 12; }));
    rig.settle();
    rig.clickCell (0, &Row::getExpandArea);
    rig.clickCell (0, &Row::getSelectArea);
    const auto expanded = rig.shoot ("GenerationsTable-expanded-row");
    // A collapsed row ends well before y = 100, as the first test finds the second row only 47
    // pixels below the top of the rows. This point is therefore in the details only if the row did
    // expand.
    const auto details = rig.inRow (0, { rig.row (0).getWidth() - 10, 100 });
    EXPECT_EQ (argbAt (expanded, details.x, details.y), 0xff242424u) << "details area";
}

TEST (GenerationsTableScreenshots, EmptyFavouritesFilter)
{
    WindowTable rig ({ "acidbass" });
    ShownEditor::click (rig.shown.generations().getFavoritesFilterButton());
    // No row was marked as a favourite, so the filter must empty the table.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rig.table().getNumRows() == 0; }));
    rig.settle();
    rig.shoot ("GenerationsTable-favourites-filter-empty");
}

namespace
{
/** The union of the ink of the glyphs in `colour` within `area`. */
juce::Rectangle<float> inkOf (const std::vector<DrawnGlyph>& glyphs, juce::Colour colour, juce::Rectangle<int> area)
{
    // Stays empty when no glyph matches, which callers must check before they trust its edges.
    juce::Rectangle<float> ink;
    for (const auto& glyph : glyphs)
        if (glyph.colour == colour && area.toFloat().intersects (glyph.ink))
            ink = ink.isEmpty() ? glyph.ink : ink.getUnion (glyph.ink);
    return ink;
}

// Joins the characters in the order of the glyphs, with no regard to position. Callers take the
// spaces out of a label before they search for it here.
juce::String charactersOf (const std::vector<DrawnGlyph>& glyphs)
{
    juce::String text;
    for (const auto& glyph : glyphs)
        text << juce::String::charToString (glyph.character);
    return text;
}
} // namespace

TEST (GenerationsTableScreenshots, InANarrowPanelGroupLabelsEndBeforeTheReceiverCaptionAndCutNamesShowWholeAsTooltips)
{
    FakeReceiver bass ("Bass"), lead ("Receiver 2");
    WindowTable rig ({ "melodyvariationmarkov", "melodyvariationy" });
    // The switches keep their state from window to window: each is clicked only when off.
    if (! rig.table().isReceiverMode())
        ShownEditor::click (rig.shown.generations().getReceiverToggle());
    rig.settle();
    // Mode 1 is grouping by source, as the check after the click confirms.
    if (rig.table().getGroupingMode() != 1)
        ShownEditor::click (rig.shown.generations().getGroupBySourceToggle());
    rig.settle();
    ASSERT_EQ (rig.table().getGroupingMode(), 1);
    ASSERT_TRUE (rig.table().isReceiverMode());
    rig.shoot ("GenerationsTable-grouped-by-source-narrow");

    auto& content = *rig.table().getViewport().getViewedComponent();
    // The checks below are about a narrow panel, so the test stops if the content is 530 pixels
    // wide or more.
    ASSERT_LT (content.getWidth(), 530);
    const auto glyphs = glyphsDrawnBy (content);
    ASSERT_FALSE (rig.table().getGroups().empty());
    for (const auto& group : rig.table().getGroups())
    {
        // Label and caption share one header and are told apart by their text colour alone.
        const auto label = inkOf (glyphs, juce::Colour (0xffe8e8e8), group.headerBounds);
        const auto caption = inkOf (glyphs, juce::Colour (0xffff8c00), group.headerBounds);
        // Both must be drawn, as comparing the edges of an empty rectangle would prove nothing.
        EXPECT_FALSE (label.isEmpty() || caption.isEmpty()) << group.key;
        EXPECT_LT (label.getRight(), caption.getX()) << group.key << ": the label runs into the caption";
    }

    // A label cut short shows whole as the header's tooltip.
    auto* tooltip = dynamic_cast<juce::TooltipClient*> (&content);
    ASSERT_NE (tooltip, nullptr);
    for (const auto& group : rig.table().getGroups())
    {
        // Calls the mouse handler directly, so the tooltip is set for this header without a real
        // pointer.
        content.mouseMove (mouseAt (content, group.headerBounds.getPosition().translated (60, 16)));
        const auto whole = GenerationsTable::sourceGroupLabel (group.key) + " (generations: " + juce::String (group.count) + ")";
        // A label found whole among the glyphs must have no tooltip, and a cut one must have its
        // full text. For a group of one, the search is for an ending of "(generations:1)", without
        // the space.
        EXPECT_EQ (tooltip->getTooltip(), charactersOf (glyphs).contains (whole.removeCharacters (" ")) ? juce::String() : whole)
            << group.key;
    }

    // A generation's name cut in its row shows whole as the name's tooltip.
    int cutNames = 0;
    for (int i = 0; i < rig.table().getNumRows(); ++i)
    {
        auto& row = rig.row (i);
        const auto* generation = row.getGeneration();
        ASSERT_NE (generation, nullptr);
        const auto drawn = charactersOf (glyphsDrawnBy (row));
        // The name counts as whole only when both the transformation type and the file name were
        // drawn in full.
        if (drawn.contains (generation->transformationType.removeCharacters (" ")) && drawn.contains (generation->filename))
            continue;
        ++cutNames;
        row.mouseMove (mouseAt (row, row.getNameArea().getCentre()));
        EXPECT_TRUE (row.getTooltip().contains (generation->filename)) << row.getTooltip();
        EXPECT_TRUE (row.getTooltip().startsWith (generation->transformationType)) << row.getTooltip();
    }
    // Without a cut name the tooltip checks in the loop would never have run and the test would
    // pass for nothing.
    EXPECT_GT (cutNames, 0) << "the receiver column leaves too little room for a whole name";
}

TEST (GenerationsTableScreenshots, WithTheReceiverColumnTheLastTitleAndTheNamesEndAtTheVisibleEdgeOfTheTable)
{
    FakeReceiver bass ("Bass");
    WindowTable rig ({ "acidbass", "chordgen", "melodyvariationy" }, 4);
    if (! rig.table().isReceiverMode())
        ShownEditor::click (rig.shown.generations().getReceiverToggle());
    rig.settle();
    ASSERT_TRUE (rig.table().isReceiverMode());
    rig.shoot ("GenerationsTable-receiver-column-scrolled");

    auto& viewport = rig.table().getViewport();
    ASSERT_TRUE (viewport.isVerticalScrollBarShown()) << "enough rows to scroll";
    // JUCE leaves the width of a shown vertical scroll bar out of this value, so it marks the last
    // column a user can see.
    const auto visibleWidth = viewport.getMaximumVisibleWidth();
    // Accepts three full stops as well as the single ellipsis character, given here as its UTF-8
    // bytes.
    const auto showsEllipsis = [] (const juce::String& characters)
    { return characters.contains ("...") || characters.contains (juce::CharPointer_UTF8 ("\xe2\x80\xa6")); };

    // The header's last title starts at its column and ends inside the header, whole or cut.
    auto& header = rig.table().getHeader();
    // The column starts at x = 387 but keeps the header's full width, so it reaches 387 pixels
    // past the header's right edge. A title that overruns is therefore still measured.
    const auto titleColumn = juce::Rectangle<int> (125 + 262, 0, header.getWidth(), header.getHeight());
    const auto titleGlyphs = glyphsDrawnBy (header);
    const auto title = inkOf (titleGlyphs, juce::Colour (0xffe0e0e0), titleColumn);
    ASSERT_FALSE (title.isEmpty());
    EXPECT_GE (title.getX(), (float) titleColumn.getX());
    EXPECT_LE (title.getRight(), (float) header.getWidth()) << "the title runs past the header's edge";
    const auto drawn = charactersOf (titleGlyphs);
    auto* client = dynamic_cast<juce::TooltipClient*> (&header);
    const auto tooltip = client != nullptr ? client->getTooltip() : juce::String();
    // A whole title needs no tooltip, while a cut one must show an ellipsis and give the full word
    // as its tooltip.
    if (drawn.contains ("Generation"))
        EXPECT_EQ (tooltip, juce::String());
    else
    {
        EXPECT_TRUE (showsEllipsis (drawn)) << drawn;
        EXPECT_EQ (tooltip, "Generation");
    }

    // Each row ends at the scroll bar; a name cut there ends with an ellipsis and shows whole as
    // the row's tooltip.
    int cutNames = 0;
    for (int i = 0; i < rig.table().getNumRows(); ++i)
    {
        auto& row = rig.row (i);
        EXPECT_LE (row.getRight(), visibleWidth) << i;
        const auto glyphs = glyphsDrawnBy (row);
        // Reaches 100 pixels beyond the row, so that glyphs drawn past its edge are measured too.
        const auto nameColumn = row.getNameArea().withRight (row.getWidth() + 100);
        // The name is drawn in two colours. JUCE's union ignores an empty rectangle, so a name
        // with only one of them left still measures correctly.
        const auto name =
            inkOf (glyphs, juce::Colour (0xffff8c00), nameColumn).getUnion (inkOf (glyphs, juce::Colour (0xffe8e8e8), nameColumn));
        EXPECT_LE (name.getRight(), (float) visibleWidth) << i << ": the name runs under the scroll bar";

        const auto* generation = row.getGeneration();
        ASSERT_NE (generation, nullptr);
        const auto characters = charactersOf (glyphs);
        if (characters.contains (generation->transformationType.removeCharacters (" ")) && characters.contains (generation->filename))
            continue;
        ++cutNames;
        // Passes without an ellipsis if the type is whole, which means that only the file name was
        // cut or left out.
        EXPECT_TRUE (showsEllipsis (characters) || characters.contains (generation->transformationType.removeCharacters (" ")))
            << characters << ": a part of the name left out is shown as left out";
        row.mouseMove (mouseAt (row, row.getNameArea().getCentre()));
        EXPECT_TRUE (row.getTooltip().startsWith (generation->transformationType)) << row.getTooltip();
    }
    EXPECT_GT (cutNames, 0) << "the receiver column leaves too little room for a whole name";
}

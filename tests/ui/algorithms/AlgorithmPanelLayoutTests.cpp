/*
 * Pins the algorithm panel's geometry to exact pixels: at the fixture's own size, with the test
 * controls on, while a card is edited, and when the panel is squeezed. Each test builds a fresh
 * PanelFixture, brings the panel into a state by clicking cards, choosing a parameter section or
 * resizing, and reads the bounds back. Bounds are relative to a component's parent, so cards and
 * parameter rows count from their own container and not from the panel. One changed margin or row
 * height can therefore fail several tests.
 */
#include "AlgorithmPanelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using R = juce::Rectangle<int>;

TEST (AlgorithmPanelLayout, AtItsFullHeightEveryAreaHasItsSize)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    EXPECT_EQ (panel.getCardContainer().getBounds(), R (8, 8, 404, 138));
    EXPECT_EQ (panel.getPlaceholderLabel().getBounds(), R (8, 150, 404, 36));
    EXPECT_EQ (panel.getParameterContainer().getBounds(), R (8, 188, 404, 140));
    EXPECT_EQ (panel.getCountSelector().getBounds(), R (8, 330, 110, 64));
    // The button fills what the count selector leaves: the selector ends at 118, a gap of 8 gives
    // the left edge 126, and 126 + 286 reaches 412, the same right edge as the card area.
    EXPECT_EQ (panel.getGenerateButton()->getBounds(), R (126, 349, 286, 40));
    EXPECT_EQ (panel.getClearSelectionsButton().getBounds(), R (353, 28, 24, 24));
    EXPECT_FALSE (panel.getBypassButton().isVisible());

    const auto cards = panel.getCardContainer().getChildren();
    // Five cards to a line, 65 pixels each with a gap of 4. Card 7 falls in column 2 of the second
    // line, so it is expected at (138, 69).
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_EQ (cards[i]->getBounds(), R ((i % 5) * 69, (i / 5) * 69, 65, 65)) << i;
}

TEST (AlgorithmPanelLayout, TheBypassButtonTakesRoomOnlyWhenTestControlsAreOn)
{
    // Stored before the fixture exists, so that the panel is built with the setting already on.
    setSetting ({}, "showTestControls", true);
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    EXPECT_TRUE (panel.getBypassButton().isVisible());
    EXPECT_EQ (panel.getBypassButton().getBounds(), R (342, 330, 70, 64));
    // The bypass button's 70 pixels and a gap of 4 come off the width: 286 - 74 = 212.
    EXPECT_EQ (panel.getGenerateButton()->getBounds(), R (126, 349, 212, 40));
    EXPECT_EQ (panel.getBypassButton().getButtonText(), "Bypass");
}

TEST (AlgorithmPanelLayout, TheEditingHeaderStandsBetweenTheCardsAndTheSection)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;
    fixture.clickCard ("acidbass");

    EXPECT_TRUE (panel.getPlaceholderLabel().getBounds().isEmpty());
    // The header's right part is packed leftwards from 412 without gaps: next from 390, counter
    // from 354, previous from 332. The 22 pixel buttons are centred in the 36 pixel header, hence
    // 150 + 7 = 157.
    EXPECT_EQ (panel.getNextButton().getBounds(), R (390, 157, 22, 22));
    EXPECT_EQ (panel.getEditingCounterLabel().getBounds(), R (354, 157, 36, 22));
    EXPECT_EQ (panel.getPreviousButton().getBounds(), R (332, 157, 22, 22));
    EXPECT_EQ (panel.getEditingLabel().getBounds(), R (8, 150, 60, 36));
    EXPECT_EQ (panel.getEditingNameLabel().getBounds(), R (72, 150, 246, 36));

    // Editing ends: the header's parts are hidden where they were.
    fixture.clickCard ("acidbass");
    EXPECT_FALSE (panel.getNextButton().isVisible());
    EXPECT_EQ (panel.getNextButton().getBounds(), R (390, 157, 22, 22));
    EXPECT_EQ (panel.getPlaceholderLabel().getBounds(), R (8, 150, 404, 36));
}

TEST (AlgorithmPanelLayout, TheEditedCardsRowsAreShownAndTheOthersHidden)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;
    fixture.clickCard ("acidbass");

    EXPECT_EQ (panel.getVaryHeaderLabel().getBounds(), R (212, -6, 44, 16));
    EXPECT_TRUE (panel.getVaryHeaderLabel().isVisible());

    const auto& rows = panel.getRows ("acidbass");
    ASSERT_EQ (rows.size(), 4u);
    // Rows are 28 high with a gap of 4, so each top lies 32 below the one before.
    const int tops[] { 8, 40, 72, 104 };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_TRUE (rows[i]->label.isVisible());
        EXPECT_EQ (rows[i]->label.getBounds(), R (8, tops[i], 60, 28)) << i;
        EXPECT_EQ (rows[i]->getEditor()->getBounds(), R (68, tops[i], 140, 28)) << i;
        // Not every row can vary, so a missing switch is skipped here; the check after the loop
        // pins the first row as one without.
        if (rows[i]->varySwitch != nullptr)
        {
            EXPECT_EQ (rows[i]->varySwitch->getBounds(), R (212, tops[i], 44, 24)) << i;
        }
    }
    EXPECT_EQ (rows[0]->varySwitch, nullptr);

    // Three rows of the chord card: the acid card's fourth row goes away.
    fixture.clickCard ("chordgen");
    // The reference taken before the click is still used here, so the panel has to keep a card's
    // rows alive when it shows another card.
    for (const auto& row : rows)
        EXPECT_FALSE (row->label.isVisible());
    EXPECT_FALSE (rows[3]->getEditor()->isVisible());
    for (const auto& row : panel.getRows ("chordgen"))
        EXPECT_TRUE (row->getEditor()->isVisible());
}

TEST (AlgorithmPanelLayout, RowsWithTheirOwnWidthsKeepThem)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    struct Case { const char* card; const char* key; R editor; int varyX; };
    // The switch column stays at 212 even beside a narrower editor, such as factor's, which ends
    // at 168. The chord2melody card moves it to 220, because its range editor reaches 213.
    const Case cases[] {
        { "shrinkexpand", "factor", R (68, 8, 100, 28), 212 },
        { "bassfromchord", "octave", R (68, 72, 120, 28), 212 },
        { "chordmelodyshuffle", "keepEnd", R (68, 72, 44, 24), 212 },
        { "chord2melody", "density", R (68, 40, 140, 28), 220 },
        { "chord2melody", "noteLength", R (68, 72, 140, 28), 220 },
    };

    for (const auto& c : cases)
    {
        panel.showParametersForAlgorithm (c.card);
        auto& row = fixture.row (c.card, c.key);
        EXPECT_EQ (row.getEditor()->getBounds(), c.editor) << c.card << " " << c.key;
        ASSERT_NE (row.varySwitch, nullptr);
        EXPECT_EQ (row.varySwitch->getX(), c.varyX) << c.card << " " << c.key;
    }

    panel.showParametersForAlgorithm ("chord2melody");
    const auto& range = *panel.getRows ("chord2melody").back();
    EXPECT_EQ (range.label.getBounds(), R (8, 104, 75, 28));
    EXPECT_EQ (range.getEditor()->getBounds(), R (83, 104, 130, 28));
}

TEST (AlgorithmPanelLayout, ANarrowOrShortPanelGivesEveryAreaWhatIsLeft)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;
    panel.setSize (200, 150);

    // The bottom strip is placed first: 150 - 8 - 64 = 78. The cards get what remains above it
    // less a gap of 2, so 78 - 2 - 8 = 68, and nothing is left for the parameters.
    EXPECT_EQ (panel.getCountSelector().getBounds(), R (8, 78, 110, 64));
    EXPECT_EQ (panel.getCardContainer().getBounds(), R (8, 8, 184, 68));
    EXPECT_EQ (panel.getClearSelectionsButton().getBounds(), R (353, 28, 24, 24));
    EXPECT_EQ (panel.getParameterContainer().getHeight(), 0);

    // Two margins of 8 exceed a width of 10; the sizes must stop at zero instead of turning
    // negative.
    panel.setSize (10, 10);
    EXPECT_EQ (panel.getCardContainer().getWidth(), 0);
    EXPECT_EQ (panel.getGenerateButton()->getWidth(), 0);
}

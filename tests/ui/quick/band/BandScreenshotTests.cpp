// The Band tab in the real window, as a user reaches each state, as PNGs under
// build/<dir>/screenshots/, with the colours that can be checked at points that hold no text.

#include "BandTestSupport.h"
#include "helpers/TestHome.h"
#include "ui/ShownEditor.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/generations/RightPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** The window at its default size with the Band tab opened by a click on its tab, its alerts
    collected instead of shown. */
struct ShownBandTab
{
    ShownBandTab()
    {
        band.setAlertPresenter ([this] (const juce::String& title, const juce::String&) { alerts.add (title); });
        ShownEditor::click (*shown.master().getTabs().getTabbedButtonBar().getTabButton (LeftPanel::bandTabIndex));
        runPendingMessages();
    }

    /** The window's pixel at a point of the Band tab. */
    juce::uint32 windowPixelAt (const juce::Image& shot, juce::Point<int> bandPoint)
    {
        const auto at = shown.editor->getLocalPoint (&band, bandPoint);
        return argbAt (shot, at.x, at.y);
    }

    /** Turns the mouse wheel over the tab's view until it shows its top or its bottom. */
    void scroll (bool toBottom)
    {
        auto* view = band.findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (view, nullptr);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = toBottom ? -1.0f : 1.0f;
        const auto end = toBottom ? band.getHeight() - view->getViewHeight() : 0;
        for (int turn = 0; turn < 100 && view->getViewPositionY() != end; ++turn)
            view->mouseWheelMove (mouseAt (*view, view->getLocalBounds().getCentre(), {}), wheel);
        EXPECT_EQ (view->getViewPositionY(), end);
    }

    void expectTheTabsColours (const juce::Image& shot, int separatorY)
    {
        EXPECT_EQ (windowPixelAt (shot, { 4, separatorY + 4 }), 0xff242424u) << "the tab's background";
        EXPECT_EQ (windowPixelAt (shot, { 40, separatorY }), 0xff3a3a3au) << "a separator";
    }

    ShownEditor shown;
    ArrangerPanel& band = *shown.master().getArrangerPanel();
    juce::StringArray alerts;
};
} // namespace

TEST (BandScreenshots, TheTabEmptyWithInputDuringAndAfterARun)
{
    clearBandChoices();
    ShownBandTab tab;
    auto& band = tab.band;
    ASSERT_TRUE (isVisibleInWindow (band.getPrimaryButton()));
    ASSERT_GT (band.getFirstSeparatorY(), 0);

    const auto empty = tab.shown.shoot (*tab.shown.editor, "BandTab-empty");
    tab.expectTheTabsColours (empty, band.getFirstSeparatorY());

    // Four bars of chords dropped on the roll, and Techno picked.
    tab.shown.dropPhrase ("chords1.mid");
    clickAt (*band.getGenreChips().chips[1], { 5, 5 });
    tab.shown.settleRows();
    const auto withInput = tab.shown.shoot (*tab.shown.editor, "BandTab-with-input-Techno");
    tab.expectTheTabsColours (withInput, band.getFirstSeparatorY());

    tab.scroll (true);
    auto& generate = band.getPrimaryButton();
    ShownEditor::click (generate);
    ASSERT_EQ (generate.getText(), "Generating...");
    const auto running = tab.shown.shoot (*tab.shown.editor, "BandTab-generating");
    EXPECT_FALSE (generate.isEnabled());

    // The five tracks arrive; the shot waits until every new row's flash has faded.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! band.isGenerating(); }));
    runPendingMessages();
    tab.shown.settleRows();
    const auto done = tab.shown.shoot (*tab.shown.editor, "BandTab-after-run-five-tracks");
    tab.expectTheTabsColours (done, band.getSecondSeparatorY());
    EXPECT_TRUE (band.getStatusLabel().getText().startsWith ("5 tracks generated"));
    ASSERT_EQ (tab.shown.table().getNumRows(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (tab.shown.table().getRow (i)->getFlashAlpha(), 0.0f) << "row " << i;
    EXPECT_TRUE (tab.alerts.isEmpty()) << tab.alerts.joinIntoString ("; ");

    tab.scroll (false);
    clickAt (band.getHelpButton(), { 5, 5 });
    tab.shown.shoot (*tab.shown.editor, "BandTab-help");
    clearBandChoices();
}

// The Band tab in the real window, as a user reaches each state, as PNGs under
// build/<dir>/screenshots/, with the colours that can be checked at points that hold no text.

#include "BandTestSupport.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/RightPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The window's pixel at a point of the Band tab. */
juce::uint32 windowPixelAt (const juce::Image& shot, BandEditor& e, juce::Point<int> bandPoint)
{
    const auto at = e.editor->getLocalPoint (&e.band(), bandPoint);
    return argbAt (shot, at.x, at.y);
}

/** Scrolls the tab's view to its top or its bottom, as the user does with the scroll bar. */
void scrollBand (BandEditor& e, bool toBottom)
{
    auto* view = e.band().findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (view, nullptr);
    view->setViewPosition (0, toBottom ? e.band().getHeight() : 0);
}

void expectTheTabsColours (const juce::Image& shot, BandEditor& e, int separatorY)
{
    EXPECT_EQ (windowPixelAt (shot, e, { 4, separatorY + 4 }), 0xff242424u) << "the tab's background";
    EXPECT_EQ (windowPixelAt (shot, e, { 40, separatorY }), 0xff3a3a3au) << "a separator";
}
} // namespace

TEST (BandScreenshots, TheTabEmptyWithInputDuringAndAfterARun)
{
    clearBandChoices();
    BandEditor e;
    reportHostTempo (e.processor, 120.0);
    e.showBandTab();
    ASSERT_TRUE (isVisibleInWindow (e.band().getPrimaryButton()));
    ASSERT_GT (e.band().getFirstSeparatorY(), 0);

    const auto empty = render (*e.editor);
    save (empty, "BandTab-empty");
    expectTheTabsColours (empty, e, e.band().getFirstSeparatorY());

    e.loadPhrase (chordPhrase(), 8.0);
    e.band().updateAutoDetection();
    clickAt (*e.band().getGenreChips().chips[1], { 5, 5 });
    const auto withInput = render (*e.editor);
    save (withInput, "BandTab-with-input-Techno");
    expectTheTabsColours (withInput, e, e.band().getFirstSeparatorY());

    scrollBand (e, true);
    auto& generate = e.band().getPrimaryButton();
    clickAt (generate, generate.getLocalBounds().getCentre());
    ASSERT_EQ (generate.getText(), "Generating...");
    const auto running = render (*e.editor);
    save (running, "BandTab-generating");
    EXPECT_FALSE (generate.isEnabled());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! e.band().isGenerating(); }));
    e.editor->getRightPanel().generationsTable.flushPendingRebuild();
    runPendingMessages();
    const auto done = render (*e.editor);
    save (done, "BandTab-after-run-five-tracks");
    expectTheTabsColours (done, e, e.band().getSecondSeparatorY());
    EXPECT_TRUE (e.band().getStatusLabel().getText().startsWith ("5 tracks generated"));

    scrollBand (e, false);
    clickAt (e.band().getHelpButton(), { 5, 5 });
    save (render (*e.editor), "BandTab-help");
    clearBandChoices();
}

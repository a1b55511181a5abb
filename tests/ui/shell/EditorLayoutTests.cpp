/*
 * Checks the geometry of the editor window: how the two panels share its width, where the flow
 * arrow sits and what is saved on closing and read on opening. Two widths must be kept apart:
 * getLeftPanelWidth() is the width the user chose, while the bounds of the left panel are what the
 * limits made of it. Tests move the separator through its onDrag callback, which takes a distance
 * and not a position. Settings are written before an editor is built, since it reads them while
 * opening.
 */
#include "../UiTestSupport.h"
#include "helpers/DebugLogging.h"
#include "helpers/LogReader.h"
#include "settings/SettingsManager.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvantis::test;

namespace
{
/** Sets the chosen master panel width by dragging the separator, as the user would. */
void dragLeftPanelWidthTo (OrvantisAudioProcessorEditor& editor, int width)
{
    // Going from a choice of 450 to 350 passes -100. The distance is taken from the chosen width,
    // because the panel's actual width may have been limited.
    editor.getSeparator().onDrag (width - editor.getLeftPanelWidth());
}

struct LayoutCase
{
    // The window is 450 high in every case, which leaves 434 above the 16-pixel status bar.
    int width;
    int chosenLeftWidth;
    bool collapsed;
    juce::Rectangle<int> left, separator, right;
    bool separatorVisible, arrowVisible;
};

class EditorLayout : public ::testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST_P (EditorLayout, SharesTheWidthAsTheLimitsSay)
{
    const auto& c = GetParam();
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);

    editor.setSize (c.width, 450);
    // Done after the resize, so the drag ends on the case's width whatever choice the resize left
    // behind.
    dragLeftPanelWidthTo (editor, c.chosenLeftWidth);
    editor.getLeftPanel().setCollapsed (c.collapsed);

    EXPECT_EQ (editor.getLeftPanel().getBounds(), c.left);
    EXPECT_EQ (editor.getRightPanel().getBounds(), c.right);
    EXPECT_EQ (editor.getSeparator().isVisible(), c.separatorVisible);
    // A collapsed panel hides the separator, and the bounds of a hidden one are not compared.
    if (c.separatorVisible)
    {
        EXPECT_EQ (editor.getSeparator().getBounds(), c.separator);
    }
    EXPECT_EQ (editor.getFlowArrow().isVisible(), c.arrowVisible);
    EXPECT_EQ (editor.getStatusBar().getBounds(), juce::Rectangle<int> (0, 434, c.width, 16));
}

// A choice under 300 becomes 300; a larger one is cut to the window's width less 404. In a window
// of 600, 350 is cut to 196 and 250 is raised to 300, leaving 296 on the right. In a window of 400
// the cut gives -4, so the panel gets no width, the separator lies just outside the left edge and
// the right panel takes all 400. Collapsed, the panel keeps 24, and 900 - 24 leaves 876.
INSTANTIATE_TEST_SUITE_P (Widths, EditorLayout,
                          ::testing::Values (
                              // The generations panel keeps 404 pixels beside the separator...
                              LayoutCase { 600, 350, false, { 0, 0, 196, 434 }, { 196, 0, 4, 434 }, { 200, 0, 400, 434 }, true, true },
                              // ...but the master panel's 300-pixel minimum wins over that.
                              LayoutCase { 600, 250, false, { 0, 0, 300, 434 }, { 300, 0, 4, 434 }, { 304, 0, 296, 434 }, true, true },
                              // At the narrowest window the master panel has no room left at all.
                              LayoutCase { 400, 350, false, { 0, 0, 0, 434 }, { -4, 0, 4, 434 }, { 0, 0, 400, 434 }, true, true },
                              LayoutCase { 900, 450, true, { 0, 0, 24, 434 }, {}, { 24, 0, 876, 434 }, false, false }));

TEST (EditorLayoutDetails, FirstOpenOfANewInstallation)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);

    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_EQ (editor.getHeight(), 600);
    // Half of the 900-pixel window, from the default share of 0.5.
    EXPECT_EQ (editor.getLeftPanel().getWidth(), 450);
    EXPECT_FALSE (editor.getLeftPanel().isCollapsed());
    EXPECT_EQ (editor.getStatusBar().getLabel().getText(), "Record MIDI or drag a file to get started");
}

TEST (EditorLayoutDetails, ASavedSizeOutsideTheLimitsOpensInsideThem)
{
    setSetting ("ui", "windowWidth", 3000);
    setSetting ("ui", "windowHeight", 100);
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);

    // Within the limits, and then inside the screen it opens on, with room for the host's frame.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The user area is in logical units, hence the multiplication by the display's scale.
    const auto screenWidth = display != nullptr ? (int) (display->userArea.getWidth() * display->scale) : 2000;
    // The tighter limit applies: a screen 1920 wide at scale 1 gives 1920 less the allowance, not
    // 2000. The height of 100 is raised to the minimum of 300.
    EXPECT_EQ (editor.getWidth(), juce::jmin (2000, screenWidth - OrvantisAudioProcessorEditor::hostFrameAllowance));
    EXPECT_EQ (editor.getHeight(), 300);
    // Unlike setSize, this call goes through the window's size limits, so 100 x 5000 becomes 400 x
    // 2000.
    editor.setBoundsConstrained ({ 0, 0, 100, 5000 });
    EXPECT_EQ (editor.getWidth(), 400);
    EXPECT_EQ (editor.getHeight(), 2000);
}

// The share has to be limited while it is still a floating-point number, as converting a product
// such as 1.0e300 * 900 to int is undefined.
TEST (EditorLayoutDetails, AHandEditedSeparatorShareIsLimitedBeforeItBecomesAWidth)
{
    struct Case
    {
        juce::var stored;
        int expectedWidth;
    };
    // At a width of 900 the limits of 0.2 and 0.8 give 180 and 720. NaN and text count as no
    // number and fall back to 0.5, so 450. The 0.3 lies inside the limits and is used as it is,
    // giving 270.
    const Case cases[] {
        { 1.0e300, 720 }, { -7.5, 180 }, { std::numeric_limits<double>::quiet_NaN(), 450 }, { "wide", 450 }, { 0.3, 270 }
    };

    for (const auto& c : cases)
    {
        // Both settings are written anew for each case, because closing the previous editor saved
        // its own width and share.
        setSetting ("ui", "windowWidth", 900);
        setSetting ("ui", "separatorRatio", c.stored);
        OrvantisAudioProcessor processor;
        OrvantisAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getLeftPanelWidth(), c.expectedWidth) << c.stored.toString();
        EXPECT_GE (editor.getLeftPanel().getWidth(), 0);
        EXPECT_GE (editor.getRightPanel().getWidth(), 0);
    }
    EXPECT_TRUE (logContains ("Editor: the setting ui/separatorRatio -7.5 lies outside 0.2 to 0.8; using 0.20"));
    EXPECT_TRUE (logContains ("Editor: the setting ui/separatorRatio is not a number (wide); using 0.5"));
    // A share within the limits must not be reported.
    EXPECT_FALSE (logContains ("separatorRatio 0.3"));
}

TEST (EditorLayoutDetails, ADragPastTheMinimumMustBeUndoneBeforeTheSeparatorMovesBack)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    editor.setSize (1000, 600);
    dragLeftPanelWidthTo (editor, 300);

    // The choice follows the mouse past the minimum: 300 - 100 + 60 = 260, while the panel stays
    // at 300. It takes another 40 pixels to the right before the separator moves again, which
    // keeps it under the pointer.
    editor.getSeparator().onDrag (-100);
    editor.getSeparator().onDrag (60);

    EXPECT_EQ (editor.getLeftPanelWidth(), 260);
    EXPECT_EQ (editor.getLeftPanel().getWidth(), 300);
}

TEST (EditorLayoutDetails, TheFlowArrowSitsLevelWithTheShownTabsGenerateButton)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    auto& panel = editor.getLeftPanel();

    for (int tab = 0; tab < 5; ++tab)
    {
        panel.getTabs().setCurrentTabIndex (tab);
        // Lays the window out by hand, so this test covers the layout's own placing of the arrow;
        // the next one covers changes that come without it.
        editor.resized();
        auto* button = panel.getShownGenerateButton();
        ASSERT_NE (button, nullptr);
        // The button is nested inside the tab's page, so its middle is converted to the editor's
        // coordinates before it is compared.
        const auto buttonCentre = editor.getLocalPoint (button, juce::Point<int> (0, button->getHeight() / 2)).y;
        const auto arrow = editor.getFlowArrow().getBounds();
        // The arrow is 32 pixels high, so its middle is 16 below its top.
        EXPECT_EQ (arrow.getY() + 16, buttonCentre) << "tab " << tab;
        EXPECT_EQ (arrow.getRight(), panel.getWidth() - 4);
        EXPECT_EQ (arrow.getWidth(), 32);
    }
}

TEST (EditorLayoutDetails, TheFlowArrowFollowsTheShownGenerateWithoutAWindowLayout)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    auto& panel = editor.getLeftPanel();
    // A fatal failure in here leaves only the lambda; the label tells which step it belonged to.
    const auto expectLevel = [&] (const char* after)
    {
        auto* button = panel.getShownGenerateButton();
        ASSERT_NE (button, nullptr) << after;
        const auto buttonCentre = editor.getLocalPoint (button, juce::Point<int> (0, button->getHeight() / 2)).y;
        EXPECT_EQ (editor.getFlowArrow().getBounds().getCentreY(), buttonCentre) << after;
        EXPECT_EQ (editor.getFlowArrow().getRight(), panel.getWidth() - 4) << after;
    };

    // Easy, then each other tab, as a user clicks through them; no window layout in between.
    for (int tab : { 0, 4, 1, 2, 3, 0 })
    {
        panel.getTabs().setCurrentTabIndex (tab);
        SCOPED_TRACE (tab);
        expectLevel ("showing the tab");

        // A taller roll leaves the tab less room, so the page is laid out at another height...
        panel.getInputSeparator().onDrag (120);
        expectLevel ("the tab's page laid out again");

        // ...and is scrolled to reach Generate.
        auto* viewport = panel.getShownGenerateButton()->findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (viewport, nullptr);
        // Scrolling moves the button without resizing anything in the window, so the arrow has to
        // follow the viewport itself.
        viewport->setViewPosition (0, 60);
        expectLevel ("the tab scrolled");
        // The scroll and the drag are both taken back, so each tab starts from the same roll
        // height.
        viewport->setViewPosition (0, 0);
        panel.getInputSeparator().onDrag (-120);
        expectLevel ("the tab's page laid out at its first height");
    }
}

TEST (EditorLayoutDetails, WindowStateRoundTripsThroughTheSettingsFile)
{
    {
        OrvantisAudioProcessor processor;
        OrvantisAudioProcessorEditor editor (processor);
        editor.setSize (1200, 700);
        // 480 of 1200 is the share of 0.4 expected in the file. Leaving this block closes the
        // editor, so the settings are read after it has gone.
        dragLeftPanelWidthTo (editor, 480);
        editor.getLeftPanel().setCollapsed (true);
    }

    EXPECT_EQ ((int) savedSetting ("ui", "windowWidth"), 1200);
    EXPECT_EQ ((int) savedSetting ("ui", "windowHeight"), 700);
    EXPECT_NEAR ((double) savedSetting ("ui", "separatorRatio"), 0.4, 1.0e-6);
    EXPECT_TRUE ((bool) savedSetting ({}, "leftPanelCollapsed"));

    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 1200);
    EXPECT_EQ (reopened.getHeight(), 700);
    // The share is turned back into pixels, 0.4 * 1200 = 480. Although the panel reopens collapsed
    // at 24, the chosen width is kept for when it is expanded.
    EXPECT_EQ (reopened.getLeftPanelWidth(), 480);
    EXPECT_TRUE (reopened.getLeftPanel().isCollapsed());
    EXPECT_EQ (reopened.getLeftPanel().getWidth(), 24);
}

TEST (EditorLayoutDetails, ANarrowChoiceIsSavedAtTheLowestShareAndLoggedAsChosen)
{
    // Switched on before the editor is built, since the line about its creation is expected as
    // well.
    enableDebugLogging();
    {
        OrvantisAudioProcessor processor;
        OrvantisAudioProcessorEditor editor (processor);
        editor.setSize (1000, 600);
        dragLeftPanelWidthTo (editor, 100);
        EXPECT_EQ (editor.getLeftPanel().getWidth(), 300);
    }

    // The choice of 100 in 1000 is a share of 0.1, which is saved as the minimum of 0.2, while the
    // log keeps the 0.10 that was chosen. The panel itself showed 300 all along.
    EXPECT_NEAR ((double) savedSetting ("ui", "separatorRatio"), 0.2, 1.0e-6);
    EXPECT_TRUE (logContains ("Window size saved: 1000x600, separator: 0.10"));
    // Logged at the default size, before setSize made the window 1000 wide.
    EXPECT_TRUE (logContains ("Editor created: 900x600"));
}

TEST (EditorLayoutDetails, FlowArrowShaftAndHead)
{
    HorizontalFlowArrow arrow;
    arrow.setSize (32, 32);
    const auto image = render (arrow);
    EXPECT_EQ (argbAt (image, 10, 16), 0xff808080u) << "shaft";
    // Row 16 runs through the middle of the shaft, and row 12 lies 4 pixels above it, outside a
    // shaft 3 pixels high. Zero alpha means nothing was painted there.
    EXPECT_EQ (juce::Colour (argbAt (image, 10, 12)).getAlpha(), 0) << "the shaft is 3 pixels high";
    EXPECT_EQ (argbAt (image, 22, 16), 0xff808080u) << "head";
    EXPECT_EQ (juce::Colour (argbAt (image, 31, 16)).getAlpha(), 0) << "tip at x = 30";
    EXPECT_EQ (arrow.getTooltip(), "Generated variations appear in the right panel");
}

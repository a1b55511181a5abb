// The master panel's layout at the widths and heights users reach, its tabs and the remembered
// tab, folding, and the windows it opens.

#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "settings/SettingsManager.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/shell/PluginEditor.h"
#include "ui/views/MidiHistoryOverlay.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

using namespace orvantis::test;

namespace
{
// Walks the whole tree below the parent, so a failure can come from a grandchild or deeper. The
// parent itself is not measured, and a width or height of zero passes.
void expectNoNegativeBounds (const juce::Component& parent, const juce::String& where)
{
    for (auto* child : parent.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0) << where << " " << child->getName();
        EXPECT_GE (child->getHeight(), 0) << where << " " << child->getName();
        expectNoNegativeBounds (*child, where);
    }
}
} // namespace

// The expected numbers all follow from the panel's size. The margins take 56 pixels of the width
// (16 left, 40 right), which leaves 394. The main area starts at 16 + 130 = 146 and is 800 - 32 -
// 130 = 638 high, so it ends at 784. Within it the roll (200), separator (4) and arrow strip (24)
// stack without gaps, and the tabs take what is left from 374 down, 410 pixels.
TEST (LeftPanelLayout, AtWidth450TheHeaderButtonsAndTheMainAreaSitWhereUsersExpectThem)
{
    // Stored before the processor and the panel are built, so the value is already there when
    // either of them reads it.
    setSetting ({}, "showTestControls", true);
    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    panel.setSize (450, 800);

    EXPECT_EQ (panel.getHelpButton().getBounds(), juce::Rectangle<int> (380, 4, 30, 26));
    EXPECT_EQ (panel.getSettingsButton().getBounds(), juce::Rectangle<int> (346, 4, 30, 26));
    EXPECT_EQ (panel.getTestMidiButton().getBounds(), juce::Rectangle<int> (298, 6, 46, 22));
    EXPECT_TRUE (panel.getTestMidiButton().isVisible());
    EXPECT_EQ (panel.getPianoRoll().getBounds(), juce::Rectangle<int> (16, 146, 394, 200));
    EXPECT_EQ (panel.getInputSeparator().getBounds(), juce::Rectangle<int> (16, 346, 394, 4));
    EXPECT_EQ (panel.getArrowIndicator().getBounds(), juce::Rectangle<int> (16, 350, 394, 24));
    EXPECT_EQ (panel.getTabs().getBounds(), juce::Rectangle<int> (16, 374, 394, 146 + 638 - 374));
    EXPECT_EQ (panel.getRecordButton().getBounds(), juce::Rectangle<int> (20, 30, 55, 55));
    EXPECT_EQ (panel.getCollapseArrow()->getBounds(), juce::Rectangle<int> (434, 380, 16, 40));
}

// Both buttons hang from the right edge, help at w - 70 and the gear at w - 104. The narrowest
// width in the list, 130, puts the gear exactly at 26, where the home badge's room ends, so it is
// the last width at which the gear can keep its full 30 pixels.
TEST (LeftPanelLayout, InANarrowPanelTheSettingsAndHelpButtonsStayWholeAndTheTitleGivesWayFirst)
{
    const juce::String title ("Record MIDI or generate");
    for (const bool testControls : { false, true })
    {
        setSetting ({}, "showTestControls", testControls);
        OrvantisAudioProcessor processor;
        LeftPanel panel (processor);
        panel.setVisible (true);
        for (const int w : { 319, 310, 300, 246, 200, 150, 130 })
        {
            const auto where = juce::String (w) + (testControls ? " with test controls" : "");
            panel.setSize (w, 600);
            const auto help = panel.getHelpButton().getBounds();
            const auto gear = panel.getSettingsButton().getBounds();
            EXPECT_EQ (help, juce::Rectangle<int> (w - 70, 4, 30, 26)) << where;
            EXPECT_EQ (gear, juce::Rectangle<int> (w - 104, 4, 30, 26)) << where;
            EXPECT_GE (gear.getX(), 26) << where << ": clear of the home badge";
            // The hit test returns the topmost component at that point, so a label or badge laid
            // over the gear would be returned in its place even though the gear's bounds are
            // right.
            EXPECT_EQ (panel.getComponentAt (gear.getCentre()), &panel.getSettingsButton()) << where << ": nothing covers the gear";
            EXPECT_LE (panel.getEmptyHintLabel().getRight(), gear.getX()) << where << ": the title runs under the gear";
            EXPECT_EQ (panel.getTestMidiButton().isVisible(), testControls) << where;
        }

        // So narrow that the title is cut: drawn in the window's theme, it ends with an ellipsis
        // and offers its whole text.
        OrvantisLookAndFeel theme;
        panel.setLookAndFeel (&theme);
        panel.setSize (200, 600);
        // The snapshot is taken only for its side effect: it makes the label paint, and the
        // tooltip is looked at after that, once at 200 pixels where the title is cut and once at
        // 450 where it fits.
        panel.createComponentSnapshot (panel.getLocalBounds());
        EXPECT_EQ (panel.getEmptyHintLabel().getTooltip(), title);
        panel.setSize (450, 600);
        panel.createComponentSnapshot (panel.getLocalBounds());
        EXPECT_EQ (panel.getEmptyHintLabel().getTooltip(), juce::String()) << "whole again";
        // The theme is declared after the panel and so is destroyed first. Without this line the
        // panel would still refer to a look-and-feel that is gone.
        panel.setLookAndFeel (nullptr);
    }

    // Below the room of both buttons they shrink, still clear of the badge and inside the panel.
    setSetting ({}, "showTestControls", false);
    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    // At 100 the gear's usual place would be 100 - 104 = -4. It is held at 26 instead, and since
    // its right edge stays 4 pixels before the help button at 30, that is 30 - 4 = 26 and no width
    // remains.
    panel.setSize (100, 600);
    EXPECT_EQ (panel.getHelpButton().getBounds(), juce::Rectangle<int> (30, 4, 30, 26));
    EXPECT_EQ (panel.getSettingsButton().getBounds(), juce::Rectangle<int> (26, 4, 0, 26));
}

// Checks the gear through the real editor rather than a panel on its own, because here the
// window's size and the separator ratio decide the panel's width. The ASSERT lines pin that
// starting state, so a change to the window's limits fails there and not in the button checks
// below.
TEST (LeftPanelLayout, AtTheSmallestWindowTheSettingsButtonKeepsItsWidth)
{
    // The window opened at its smallest width gives the panel its smallest width, 300.
    setSetting ("ui", "windowWidth", OrvantisAudioProcessorEditor::minWidth);
    setSetting ("ui", "windowHeight", OrvantisAudioProcessorEditor::minHeight);
    setSetting ("ui", "separatorRatio", 0.5);
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    editor.setVisible (true);
    ASSERT_EQ (editor.getWidth(), OrvantisAudioProcessorEditor::minWidth);
    auto& panel = editor.getLeftPanel();
    ASSERT_FALSE (panel.isCollapsed());
    ASSERT_EQ (panel.getWidth(), 300);
    const auto gear = panel.getSettingsButton().getBounds();
    EXPECT_GE (gear.getWidth(), 30) << gear.toString();
    EXPECT_TRUE (panel.getLocalBounds().contains (gear)) << gear.toString();
    // The gear's centre is converted to the editor's coordinates first, so anything the editor
    // lays over the panel would be found as well.
    EXPECT_EQ (editor.getComponentAt (editor.getLocalPoint (&panel, gear.getCentre())), &panel.getSettingsButton());
}

// The kept height is at least 150 and at most the main area less 348. For a panel of 800 the limit
// is 638 - 348 = 290, so a stored 400 becomes 290. For 600 it would be 438 - 348 = 90, below the
// minimum, and the minimum is applied last.
TEST (LeftPanelLayout, TheRollHeightIsKeptBetween150AndWhatLeavesTheTabs348)
{
    struct Case
    {
        int panelHeight;
        int stored;
        int expected;
    };
    const Case cases[] = {
        { 800, 200, 200 },                                       // main area 638: limit 290
        { 800, 100, 150 }, { 800, 400, 290 }, { 600, 200, 150 }, // main area 438, under 498: the two limits disagree, 150 wins
        { 600, 149, 150 }, { 300, 500, 150 },
    };

    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    for (const auto& c : cases)
    {
        panel.setPianoRollHeight (c.stored);
        panel.setSize (450, c.panelHeight);
        // setSize lays out only when the size really changes, and several cases in a row share one
        // height. Without this call a new stored height would not be applied for them.
        panel.resized();
        EXPECT_EQ (panel.getPianoRollHeight(), c.expected) << c.panelHeight << " " << c.stored;
        panel.resized();
        EXPECT_EQ (panel.getPianoRollHeight(), c.expected) << "a second layout agrees";
        // The same sum as the panel's layout: 32 pixels of margin come off first, then up to 130
        // for the header. At height 300 this gives 268 - 130 = 138, so the roll is drawn 138 high
        // although the height it remembers is 150.
        const int mainHeight = juce::jmax (0, c.panelHeight - 32) - juce::jmin (juce::jmax (0, c.panelHeight - 32), 130);
        EXPECT_EQ (panel.getPianoRoll().getHeight(), juce::jmin (mainHeight, c.expected));
        expectNoNegativeBounds (panel, juce::String (c.panelHeight));
    }

    panel.setSize (450, 800);
    panel.setPianoRollHeight (200);
    panel.resized();
    // Calls the separator's drag handler directly with a distance of 30 pixels. 200 + 30 = 230
    // stays below the limit of 290, so the whole drag is taken.
    panel.getInputSeparator().onDrag (30);
    EXPECT_EQ (panel.getPianoRollHeight(), 230);
    EXPECT_EQ (panel.getPianoRoll().getHeight(), 230);
}

// The sizes lie on and around the points where a part of the layout runs out. A width of 56 leaves
// nothing between the margins and 57 leaves one pixel; a height of 32 is all margin, 162 is margin
// and header with no main area, and 181 leaves 19 pixels for it.
TEST (LeftPanelLayout, NoSizeGivesAnyChildNegativeBounds)
{
    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    for (const bool overlay : { false, true })
    {
        panel.setCreateOverlayOpen (overlay);
        for (const int w : { 0, 20, 56, 57, 120, 300, 450, 1200 })
            for (const int h : { 0, 20, 32, 100, 162, 181, 400, 900 })
            {
                panel.setSize (w, h);
                // The explicit call covers the first size, 0 x 0, which a new panel already has,
                // so setSize alone would not lay it out.
                panel.resized();
                expectNoNegativeBounds (panel, juce::String (w) + "x" + juce::String (h) + (overlay ? " overlay" : ""));
            }
    }

    panel.setCreateOverlayOpen (false);
    panel.setSize (40, 300);
    EXPECT_EQ (panel.getHelpButton().getWidth(), 0) << "narrower than 57 lays out as 56";
    EXPECT_EQ (panel.getPianoRoll().getWidth(), 0);
    // With a height of 32 the margins use everything, the header shrinks to zero and the roll
    // starts right at the top margin of 16.
    panel.setSize (300, 32);
    EXPECT_EQ (panel.getPianoRoll().getY(), 16);
    EXPECT_EQ (panel.getPianoRoll().getHeight(), 0);
}

// While the overlay is open it occupies the top of the main area and pushes the roll down by its
// height. Visibility of the buttons and tabs switches at the click, but positions are compared
// only after the slide has ended, since the bounds in between depend on how far it has come.
TEST (LeftPanelLayout, TheCreateOverlayTakesThePlaceOfTheTabsAndTheRollSitsBelowIt)
{
    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    panel.setSize (450, 800);

    // The overlay slides open and shut; the layout follows each step.
    const auto slideEnds = [&panel] { return runMessageLoopUntil ([&panel] { return panel.getCreateOverlay()->isSettled(); }); };

    panel.getCreateButton().onClick();
    ASSERT_NE (panel.getCreateOverlay(), nullptr);
    EXPECT_TRUE (panel.getCreateOverlay()->isVisible());
    EXPECT_TRUE (panel.getCreateButton().isActive);
    EXPECT_FALSE (panel.getTabs().isVisible());
    EXPECT_FALSE (panel.getArrowIndicator().isVisible());
    EXPECT_TRUE (panel.getShowAlgorithmsButton().isVisible());
    ASSERT_TRUE (slideEnds());
    const int h = panel.getCreateOverlay()->preferredHeight;
    EXPECT_EQ (panel.getCreateOverlay()->getBounds(), juce::Rectangle<int> (16, 146, 394, h));
    EXPECT_EQ (panel.getPianoRoll().getY(), 146 + h);

    // A click on the background beside the overlay closes it; the create button stops pulsing.
    panel.mouseDown (mouseAt (panel, { 5, 700 }));
    ASSERT_TRUE (slideEnds());
    EXPECT_FALSE (panel.getCreateOverlay()->isVisible());
    EXPECT_FALSE (panel.getCreateButton().isActive);
    EXPECT_TRUE (panel.getTabs().isVisible());

    // No messages run between the two clicks, so the second one has to turn round a slide that has
    // not got anywhere yet.
    panel.getCreateButton().onClick();
    panel.getCreateButton().onClick();
    ASSERT_TRUE (slideEnds());
    EXPECT_FALSE (panel.getCreateOverlay()->isVisible()) << "the second click closes it";

    // The create button's active flag stands for the overlay's open state here: it would drop to
    // false if the background click were acted on while the panel is folded.
    panel.setCreateOverlayOpen (true);
    panel.setCollapsed (true);
    panel.mouseDown (mouseAt (panel, { 5, 700 }));
    EXPECT_TRUE (panel.getCreateButton().isActive) << "a click while collapsed closes nothing";
}

// Each change of the folded state puts a new arrow button in place of the old one. When the change
// comes from the arrow's own click, the old button must outlive that click, because its mouse
// handling is still running when the panel swaps it.
TEST (LeftPanelLayout, FoldingReplacesTheArrowOnceAndItsOwnClickLeavesItAlive)
{
    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    panel.setSize (450, 800);
    std::vector<bool> changes;
    panel.setOnCollapsedChanged ([&] (bool c) { changes.push_back (c); });

    panel.setCollapsed (false);
    EXPECT_TRUE (changes.empty()) << "the same value changes nothing";

    // A real click on the arrow, the way the mouse delivers it.
    for (int i = 0; i < 4; ++i)
    {
        // A SafePointer turns null when its component is deleted, so it can show that the old
        // arrow still exists, which a raw pointer could not. The point (8, 20) is the middle of
        // the 16 x 40 arrow.
        juce::Component::SafePointer<juce::ArrowButton> arrow (panel.getCollapseArrow());
        clickAt (*arrow, { 8, 20 });
        EXPECT_NE (arrow.getComponent(), nullptr) << "the clicked arrow still exists after its click";
        EXPECT_NE (panel.getCollapseArrow(), arrow.getComponent());
    }
    EXPECT_EQ (changes, (std::vector<bool> { true, false, true, false }));

    // Four clicks have left the panel open again, so this is the fifth reported change. The
    // repeated call below must not add a sixth.
    panel.setCollapsed (true);
    EXPECT_FALSE (panel.getPianoRoll().isVisible());
    EXPECT_FALSE (panel.getTabs().isVisible());
    EXPECT_TRUE (panel.getCollapseArrow()->isVisible());
    panel.setCollapsed (true);
    EXPECT_EQ (changes.size(), 5u);
}

// Valid indices are 0 to 4 for the five tabs. Anything outside that range reads as 0, and so do
// text that is no number and an empty value, both of which convert to the integer 0.
TEST (LeftPanelTabs, TheRememberedTabIsRestoredAndAnIndexOutsideTheTabsReadsAsTheFirst)
{
    struct Case
    {
        juce::var stored;
        int expected;
    };
    const Case cases[] = { { 3, 3 }, { 4, 4 }, { -1, 0 }, { 5, 0 }, { 99, 0 }, { "two", 0 }, { juce::var(), 0 } };

    for (const auto& c : cases)
    {
        setSetting ("ui", "lastGenerationTab", c.stored);
        OrvantisAudioProcessor processor;
        LeftPanel panel (processor);
        EXPECT_EQ (panel.getTabs().getCurrentTabIndex(), c.expected) << c.stored.toString();
        // Tab changes are broadcast through the message queue. Running it here delivers them while
        // this panel is still alive, before the next round stores its own value.
        runPendingMessages();
    }

    EXPECT_GE ((int) savedSetting ("ui", "lastGenerationTab"), 0) << "never stored as -1";

    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    panel.getTabs().setCurrentTabIndex (LeftPanel::bandTabIndex);
    // Calls the listener directly instead of waiting for the tab bar's asynchronous broadcast;
    // this is the step that stores the index.
    panel.changeListenerCallback (&panel.getTabs().getTabbedButtonBar());
    EXPECT_EQ ((int) savedSetting ("ui", "lastGenerationTab"), 4);
}

TEST (LeftPanelTabs, EveryTabShowsItsContentInAScrollingViewportWithItsOwnHeight)
{
    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    ASSERT_EQ (panel.getTabs().getNumTabs(), 5);
    const juce::StringArray names { "Easy", "Pro", "AI", "ChordFit", "Band" };
    EXPECT_EQ (panel.getTabs().getTabNames(), names);
    EXPECT_EQ (panel.getAlgorithmPanel()->getInputPianoRoll(), &panel.getPianoRoll());
    EXPECT_EQ (panel.getQuickshotPanel()->pianoRoll, &panel.getPianoRoll());

    // At 600 the roll takes its minimum of 150, which leaves 438 - 150 - 28 = 260 for the tabs and
    // 229 for the shown content. That is below every minimum in the table, so each tab must
    // scroll.
    for (const int height : { 600, 1400 })
    {
        panel.setSize (450, height);
        for (int tab = 0; tab < 5; ++tab)
        {
            panel.getTabs().setCurrentTabIndex (tab);
            panel.resized();
            auto* viewport = dynamic_cast<juce::Viewport*> (panel.getTabs().getCurrentContentComponent());
            ASSERT_NE (viewport, nullptr);
            auto* content = viewport->getViewedComponent();
            ASSERT_NE (content, nullptr);
            // Indexed by tab, in the order of the names above. The Pro tab has a fixed height and
            // does not grow with the viewport; the others fill the viewport once it is taller than
            // their minimum.
            const int minimum[] = { 300, 402, 350, 340, 380 };
            if (tab == LeftPanel::proTabIndex)
                EXPECT_EQ (content->getHeight(), 402) << height;
            else
                EXPECT_EQ (content->getHeight(), juce::jmax (viewport->getHeight(), minimum[tab])) << tab << " " << height;
            // The visible width leaves out the vertical scroll bar when one is shown. Content any
            // wider would bring up a horizontal bar.
            EXPECT_EQ (content->getWidth(), viewport->getMaximumVisibleWidth());
            EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
            EXPECT_NE (panel.getShownGenerateButton(), nullptr);
        }
    }
}

// The content leaves 30 pixels for the tab bar and one pixel at the left, right and bottom. At 450
// x 584 the tabs are 394 x 244, so the content is 392 x 213.
TEST (LeftPanelTabs, TheShownContentSitsInsideTheContainersOnePixelOutline)
{
    OrvantisAudioProcessor processor;
    LeftPanel panel (processor);
    panel.setSize (450, 584);
    auto& tabs = panel.getTabs();
    for (int tab = 0; tab < tabs.getNumTabs(); ++tab)
    {
        tabs.setCurrentTabIndex (tab);
        auto* content = tabs.getCurrentContentComponent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (1, 30, tabs.getWidth() - 2, tabs.getHeight() - 31)) << tab;
    }
}

TEST (LeftPanelWindows, OneSettingsWindowAtATimeAndNoneOutlivesThePanel)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display for the settings window (the test command runs under xvfb-run)";
#if JUCE_LINUX
    // Xvfb runs no window manager: the window's hints for one are refused, harmlessly.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
    OrvantisAudioProcessor processor;
    // Held by pointer so that the panel can be destroyed in the middle of the test, while its
    // second settings window is still open.
    auto panel = std::make_unique<LeftPanel> (processor);
    panel->setSize (450, 800);

    panel->showSettingsWindow();
    juce::Component::SafePointer<juce::Component> first (panel->getSettingsWindow());
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_EQ (first->getName(), "Settings");
    EXPECT_EQ (first->getWidth(), 500);
    panel->showSettingsWindow();
    EXPECT_EQ (panel->getSettingsWindow(), first.getComponent()) << "no second window";

    // Closing deletes the window at once: the next line finds it gone without any messages having
    // run.
    panel->getSettingsWindow()->closeButtonPressed();
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (panel->getSettingsWindow(), nullptr);

    panel->showSettingsWindow();
    juce::Component::SafePointer<juce::Component> second (panel->getSettingsWindow());
    ASSERT_NE (second.getComponent(), nullptr);
    panel.reset();
    EXPECT_EQ (second.getComponent(), nullptr) << "closed with the panel";
}

// An interval counts as passed only above 30000 ms, so exactly 30000 is not yet due. The
// difference is taken in unsigned 32-bit arithmetic, which stays right when the counter has
// wrapped: 0x00010000 - 0xfffff000 gives 0x11000, or 69632. Comparing the two values directly
// would see now as earlier than last.
TEST (LeftPanelTimers, TheAllowanceThrottleSurvivesTheMillisecondCounterWrapping)
{
    struct Case
    {
        juce::uint32 now, last;
        bool due;
    };
    const Case cases[] = {
        { 30000, 0, false },
        { 30001, 0, true },
        { 1000, 0, false },
        { 0x00010000u, 0xfffff000u, true },  // 69632 ms across the wrap
        { 0x00000100u, 0xffffff00u, false }, // 512 ms across the wrap
        { 0xffffffffu, 0x00000000u, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LeftPanel::quotaQueryIntervalPassed (c.now, c.last), c.due) << c.now << " " << c.last;
}

TEST (LeftPanelWindows, TheHistoryAndTheWorkflowMapOpenOverTheWholeEditor)
{
    OrvantisAudioProcessor processor;
    OrvantisAudioProcessorEditor editor (processor);
    auto& panel = editor.getLeftPanel();

    panel.getPianoRoll().historyButtonClicked();
    ASSERT_NE (panel.getHistoryOverlay(), nullptr);
    EXPECT_EQ (panel.getHistoryOverlay()->getParentComponent(), &editor);
    EXPECT_EQ (panel.getHistoryOverlay()->getBounds(), editor.getLocalBounds());
    auto* firstOverlay = panel.getHistoryOverlay();
    // Removing a child only detaches it and does not delete it. The next click must therefore
    // attach the same object again, and comparing the pointers shows that no second one was built.
    editor.removeChildComponent (firstOverlay);
    panel.getPianoRoll().historyButtonClicked();
    EXPECT_EQ (panel.getHistoryOverlay(), firstOverlay) << "built once and kept";

    panel.getHelpButton().onClick();
    ASSERT_NE (panel.getWorkflowHelpOverlay(), nullptr);
    EXPECT_EQ (panel.getWorkflowHelpOverlay()->getParentComponent(), panel.getTopLevelComponent());
    EXPECT_EQ (panel.getWorkflowHelpOverlay()->masterPanelWidth, panel.getWidth());
    EXPECT_EQ (panel.getWorkflowHelpOverlay()->tabAreaTop, 130 + panel.getPianoRollHeight());

    panel.getWorkflowHelpOverlay()->close();
    // With the create overlay open the tab area lies lower by the overlay's height. The full
    // preferred height is expected straight away, without waiting for the slide to end.
    panel.setCreateOverlayOpen (true);
    panel.getHelpButton().onClick();
    EXPECT_EQ (panel.getWorkflowHelpOverlay()->tabAreaTop, 130 + panel.getPianoRollHeight() + panel.getCreateOverlay()->preferredHeight);
}

// The prompt viewer that a Shift-click on "Prompt" opens on the desktop.

#include "AITabTestSupport.h"
#include "ai/PromptGenerator.h"
#include "tests/helpers/TestHome.h"
#include "ui/ai/PromptViewerComponent.h"
#include "ui/ai/PromptViewerWindow.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** Clicks "Prompt" as the mouse would, with or without Shift held. */
void clickPrompt (AITabRig& rig, bool shift)
{
    // triggerClick only posts the click, so the modifiers must stay set until runPendingMessages
    // has delivered it. They are cleared afterwards, or later clicks would still count as
    // Shift-clicks.
    juce::ModifierKeys::currentModifiers = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
    rig.tab().getShowPromptButton().triggerClick();
    runPendingMessages();
    juce::ModifierKeys::currentModifiers = {};
}
} // namespace

TEST (AIPromptViewer, OnlyAShiftClickOpensItAndASecondOneBringsTheSameWindowForward)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    tolerateWindowManagerHints();
    AITabRig rig;
    clickPrompt (rig, false);
    EXPECT_EQ (rig.panel->getPromptViewerWindow(), nullptr) << "a plain click does nothing";

    // No take and no request: it opens all the same.
    clickPrompt (rig, true);
    // Kept so that the second Shift-click can be checked to return the same window and not an
    // equal one.
    auto* window = rig.panel->getPromptViewerWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Generated Prompts");
    EXPECT_EQ (window->getContentComponent()->getWidth(), 800);
    EXPECT_TRUE (window->isAlwaysOnTop());
    auto& viewer = window->getViewer();
    EXPECT_EQ (viewer.getSystemPromptEditor().getText(), PromptGenerator::generateSystemPromptLLMFriendly ("Natural"));
    // Read before other text is typed into the tab, as the value the open viewer has to keep.
    const auto userPrompt = viewer.getUserPromptEditor().getText();

    rig.type ("Something else now");
    clickPrompt (rig, true);
    EXPECT_EQ (rig.panel->getPromptViewerWindow(), window);
    EXPECT_EQ (viewer.getUserPromptEditor().getText(), userPrompt) << "it keeps the prompts it was opened with";

    // Copy, then close before "Copied!" turns back: nothing is left behind.
    viewer.getUserCopyButton().triggerClick();
    ASSERT_TRUE (runPendingMessages());
    EXPECT_EQ (viewer.getUserCopyButton().getButtonText(), "Copied!");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), userPrompt);
    // Closing destroys the window and its viewer, so `window` and `viewer` must not be used from
    // here on.
    window->closeButtonPressed();
    EXPECT_EQ (rig.panel->getPromptViewerWindow(), nullptr);
    // 17 ticks of 100 ms make 1.7 s, so a timer still set to turn the caption back would fire
    // during this wait, after its viewer is gone.
    EXPECT_TRUE (runMessageLoopForTimerTicks (100, 17)); // past the 1.5 s of "Copied!"

    // The new viewer builds its prompts from the tab as it is now, so the text typed while the
    // first one was open shows up here.
    clickPrompt (rig, true);
    ASSERT_NE (rig.panel->getPromptViewerWindow(), nullptr) << "a closed viewer is made anew";
    EXPECT_EQ (rig.panel->getPromptViewerWindow()->getViewer().getUserPromptEditor().getText().contains ("Something else now"), true);
}

TEST (AIPromptViewer, ItsEditorsShareTheHeightBelowTheirTitles)
{
    PromptViewerComponent viewer ("system", "user");
    viewer.setSize (800, 600);
    // Takes from the height the two 16 px margins, the 24 px title row and the 8 px gap below it:
    // 600 - 32 - 24 - 8 = 536. The first editor starts at 16 + 24 + 8 = 48 and is 536 / 2 - 16 =
    // 252 high. Across, 800 - 32 leaves 768, and the copy button ends at 704 + 80 = 784, on the
    // right margin.
    const int rest = 600 - 32 - 24 - 8;
    EXPECT_EQ (viewer.getSystemPromptEditor().getBounds(), juce::Rectangle<int> (16, 48, 768, rest / 2 - 16));
    EXPECT_EQ (viewer.getSystemCopyButton().getBounds(), juce::Rectangle<int> (704, 16, 80, 24));
    // The second editor reaches down to the bottom margin, 600 - 16.
    EXPECT_EQ (viewer.getUserPromptEditor().getBottom(), 584);
}

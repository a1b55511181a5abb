/*
 * Pins down, in exact pixels, where two help overlays lie over their owner and what closes them.
 * Showing an overlay makes it a child of the owner and lays it out at once, so bounds can be read
 * straight after the call without a message loop. Closing takes it out of its parent, which is why
 * the tests look at `getParentComponent()`. Drawing is checked on rendered images, without a
 * window on the desktop.
 */
#include "../UiTestSupport.h"
#include "ui/widgets/OrvantisHelpOverlay.h"
#include "ui/widgets/WorkflowHelpOverlay.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
struct CalloutScene
{
    CalloutScene (int width, int height, juce::Rectangle<int> targetBounds)
    {
        owner.setSize (width, height);
        target.setBounds (targetBounds);
        owner.addAndMakeVisible (target);
    }

    // Members are destroyed in reverse order, so the overlay and the target go before the owner
    // that holds them as children.
    juce::Component owner, target;
    OrvantisHelpOverlay overlay;
};
} // namespace

TEST (HelpCallout, SitsUnderItsTargetWithAPointer)
{
    CalloutScene scene (600, 700, { 100, 20, 20, 20 });
    scene.overlay.showFor (scene.owner, &scene.target, "Help");

    EXPECT_EQ (scene.overlay.getBounds(), juce::Rectangle<int> (0, 0, 600, 700));
    // The target is centred on x = 110 and ends at y = 40. A box 420 wide centred there would
    // start at -100, so it is held 10 pixels from the left edge. The pointer stays on the target:
    // it spans 102 to 118 and fills the gap from 42 down to the box's top at 50.
    EXPECT_EQ (scene.overlay.calloutBounds, juce::Rectangle<int> (10, 50, 420, 520));
    EXPECT_EQ (scene.overlay.pointerPath.getBounds(), juce::Rectangle<float> (102.0f, 42.0f, 16.0f, 8.0f));
    EXPECT_EQ (scene.overlay.closeButton.getBounds(), juce::Rectangle<int> (402, 56, 22, 22));
    EXPECT_EQ (argbAt (render (scene.owner), 5, 690) & 0xffffffu, 0u) << "the owner is dimmed";
}

TEST (HelpCallout, GoesAboveWithoutAPointerWhenThereIsNoRoomBelow)
{
    CalloutScene scene (400, 300, { 100, 20, 20, 20 });
    scene.overlay.showFor (scene.owner, &scene.target, "Help");
    // The box shrinks to 40 less than the owner each way, 360 by 260. From y = 50 it would end at
    // 310, so it moves up to end at 290, 10 above the edge, and overlaps the target. A pointer
    // would have no gap to stand in.
    EXPECT_EQ (scene.overlay.calloutBounds, juce::Rectangle<int> (10, 30, 360, 260));
    EXPECT_TRUE (scene.overlay.pointerPath.isEmpty());

    CalloutScene low (600, 700, { 300, 600, 40, 40 });
    low.overlay.showFor (low.owner, &low.target, "Help");
    EXPECT_EQ (low.overlay.calloutBounds.getBottom(), 690);
    EXPECT_TRUE (low.overlay.pointerPath.isEmpty());
}

TEST (HelpCallout, LinksShareOneRowAtTheBottomOfTheBox)
{
    CalloutScene scene (600, 700, { 100, 20, 20, 20 });
    scene.overlay.showFor (scene.owner, &scene.target, "Help", 0,
                           { { "Docs", juce::URL ("https://example.invalid/a") }, { "Keys", juce::URL ("https://example.invalid/b") } });
    ASSERT_EQ (scene.overlay.links.size(), 2u);
    // The link row adds 36 to the usual height of 520. Inside margins of 16, the 420-pixel box
    // leaves 388 for the row, so two links get 194 each.
    EXPECT_EQ (scene.overlay.calloutBounds.getHeight(), 556);
    EXPECT_EQ (scene.overlay.links[0]->getBounds(), juce::Rectangle<int> (26, 50 + 556 - 32, 194, 20));
    EXPECT_EQ (scene.overlay.links[1]->getX(), 26 + 194);

    scene.overlay.showFor (scene.owner, &scene.target, "Again");
    EXPECT_TRUE (scene.overlay.links.empty()) << "each showing starts without links";
}

TEST (HelpCallout, TheTextStaysClearOfTheCloseButton)
{
    // Narrow letters fill the first line up to the text's right end; a text of several lines,
    // as every help text is, breaks them between words.
    juce::String text;
    for (int i = 0; i < 200; ++i)
        text << "i ";
    text = text.trim() + "\n\nThe end.";

    CalloutScene scene (600, 700, { 100, 20, 20, 20 });
    scene.overlay.showFor (scene.owner, &scene.target, text);
    const auto button = scene.overlay.closeButton.getBounds();
    // Hidden so that its own cross isn't counted as text. Its bounds were taken before, while it
    // was laid out.
    scene.overlay.closeButton.setVisible (false);
    const auto image = render (scene.overlay);

    const auto textPixelsIn = [&image] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += argbAt (image, x, y) != 0xff242424u ? 1 : 0;
        return count;
    };
    // This strip lies on the button's rows, from x = 372 to 398, and must hold text. Without it,
    // the next check would also pass for a text that is missing or breaks far too early.
    EXPECT_GT (textPixelsIn (button.withX (button.getX() - 30).withWidth (26)), 0) << "the first line runs up to the button";
    EXPECT_EQ (textPixelsIn (button), 0) << "no text under the close button";
}

TEST (HelpCallout, ClosesOnPlainEscapeAndOutsideClicksOnly)
{
    CalloutScene scene (600, 700, { 100, 20, 20, 20 });
    scene.overlay.showFor (scene.owner, &scene.target, "Help");

    EXPECT_FALSE (scene.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (scene.overlay.getParentComponent(), &scene.owner);

    // The box covers x 10 to 430 and y 50 to 570, so (100, 100) is inside it and (550, 650) is
    // outside.
    scene.overlay.mouseDown (mouseAt (scene.overlay, { 100, 100 }));
    EXPECT_EQ (scene.overlay.getParentComponent(), &scene.owner) << "a click inside the box";
    scene.overlay.mouseDown (mouseAt (scene.overlay, { 550, 650 }));
    EXPECT_EQ (scene.overlay.getParentComponent(), nullptr);

    scene.overlay.showFor (scene.owner, &scene.target, "Help");
    EXPECT_TRUE (scene.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (scene.overlay.getParentComponent(), nullptr);
    EXPECT_TRUE (scene.overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "also without a parent";
}

TEST (WorkflowMap, DefaultRegionsOnA1000By600Window)
{
    juce::Component editor;
    editor.setSize (1000, 600);
    WorkflowHelpOverlay map;
    map.showOver (editor, 0, 0);

    const auto regions = map.getRegions();
    // The left column spans 16 to 534 and the right one 566 to 984. On the left, the rows run from
    // 50 to 330 and from 360 to 564; the right region spans both.
    EXPECT_EQ (regions[0], juce::Rectangle<int> (16, 50, 518, 280));
    EXPECT_EQ (regions[1], juce::Rectangle<int> (16, 360, 518, 204));
    EXPECT_EQ (regions[2], juce::Rectangle<int> (566, 50, 418, 514));
    EXPECT_EQ (map.closeButton.getBounds(), juce::Rectangle<int> (964, 8, 28, 28));

    const auto image = render (editor);
    EXPECT_EQ (juce::Colour (argbAt (image, 16 + 12 + 14, 50 + 12 + 3)).getRed(), 0xff) << "number circle";

    // This point is inside the first region, yet the click closes the map, unlike the callout,
    // which stays open when its box is clicked.
    map.mouseDown (mouseAt (map, { 500, 300 }));
    EXPECT_EQ (map.getParentComponent(), nullptr);
}

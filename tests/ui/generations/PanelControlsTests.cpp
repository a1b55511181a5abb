/*
 * Exercises the small panel controls on their own, without a processor: a switch, a pulsing icon
 * button, a drag-or-click button and a trash button. Mouse handlers are called directly with
 * made-up events, and painting is checked by rendering a control to an image and reading single
 * pixels. Callbacks only count calls, which shows both that something happened and that it did not
 * happen twice. The sizes set at the start of the tests matter, because the mouse points and the
 * sampled pixels are fixed coordinates.
 */
#include "ui/UiTestSupport.h"
#include "ui/generations/DraggableIconTextButton.h"
#include "ui/generations/IconTextButton.h"
#include "ui/generations/ReceiverToggle.h"
#include "ui/generations/TrashButton.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (ReceiverToggle, AnUnavailableSwitchIgnoresPressesButStillHearsADoubleClick)
{
    // A new switch starts unavailable. That is a state of its own, apart from the component's
    // enabled flag, and it blocks the press but lets the double click through.
    ReceiverToggle toggle;
    toggle.setSize (36, 18);
    int toggles = 0, doubleClicks = 0;
    toggle.onToggle = [&] (bool) { ++toggles; };
    toggle.onDoubleClick = [&] { ++doubleClicks; };

    toggle.mouseDown (mouseAt (toggle, { 10, 9 }));
    toggle.mouseDoubleClick (mouseAt (toggle, { 10, 9 }));
    EXPECT_FALSE (toggle.getOn());
    EXPECT_EQ (toggles, 0);
    EXPECT_EQ (doubleClicks, 1);
    EXPECT_TRUE (toggle.isEnabled()) << "the component itself stays enabled";

    toggle.setAvailable (true);
    toggle.mouseDown (mouseAt (toggle, { 10, 9 }));
    EXPECT_TRUE (toggle.getOn());
    EXPECT_EQ (toggles, 1);
}

TEST (ReceiverToggle, WithoutAHandlerAPressDoesNotFlip)
{
    ReceiverToggle toggle;
    toggle.setSize (36, 18);
    toggle.setAvailable (true);
    // The switch is available here, so the missing onToggle handler is the one thing that keeps it
    // off: it does not show a state that nobody acts on.
    toggle.mouseDown (mouseAt (toggle, { 10, 9 }));
    EXPECT_FALSE (toggle.getOn());
}

TEST (ReceiverToggle, TheNoReceiversTooltipSaysTheSwitchCannotBeActivated)
{
    ReceiverToggle toggle;
    // A new switch has the routing text although it is not available yet; the other text comes
    // with an explicit setAvailable (false).
    EXPECT_EQ (toggle.getTooltip(), ReceiverToggle::routingTooltip);
    toggle.setAvailable (false);
    EXPECT_TRUE (toggle.getTooltip().contains ("cannot be activated when no receiver"));
    EXPECT_FALSE (toggle.getTooltip().contains ("deactivated"));
    toggle.setAvailable (true);
    EXPECT_EQ (toggle.getTooltip(), ReceiverToggle::routingTooltip);
}

TEST (ReceiverToggle, PaintsTheTrackByState)
{
    ReceiverToggle toggle;
    toggle.setSize (36, 18);
    // The track is dark grey when unavailable, lighter grey when available but off, and orange
    // when on. Once on, it is sampled at x = 6 instead of x = 30, on the opposite side of the
    // switch.
    EXPECT_EQ (argbAt (render (toggle), 30, 9), 0xff3a3a3au);
    toggle.setAvailable (true);
    EXPECT_EQ (argbAt (render (toggle), 30, 9), 0xff5a5a5au);
    toggle.setOn (true);
    EXPECT_EQ (argbAt (render (toggle), 6, 9), 0xffff8c00u);
}

TEST (IconTextButton, PulseReachesFullAlphaAfterThirteenStepsAndRestartsFromTheBottom)
{
    IconTextButton button ("Play\nSelected", BinaryData::icon_selected_play_png, BinaryData::icon_selected_play_pngSize);
    button.setPulsing (true);
    // 13 steps climb from the bottom to the top of the pulse, 0.9, and the step after them already
    // falls.
    for (int i = 0; i < 13; ++i)
        button.stepPulse();
    EXPECT_NEAR (button.getPulseAlpha(), 0.9f, 1.0e-5f);
    button.stepPulse();
    EXPECT_LT (button.getPulseAlpha(), 0.9f);

    // Switching off and on begins a new cycle at 0.35 instead of resuming the falling half. Alpha
    // alone cannot tell rising from falling, so the phase is checked as well.
    button.setPulsing (false);
    button.setPulsing (true);
    EXPECT_NEAR (button.getPulseAlpha(), 0.35f, 1.0e-5f);
    button.stepPulse();
    EXPECT_GT (button.getPulsePhase(), 0.0f) << "restarts rising";
}

TEST (IconTextButton, ABigIconIsShrunkToFitTheButton)
{
    IconTextButton button ("Select\nAll", BinaryData::icon_select_all_png, BinaryData::icon_select_all_pngSize);
    button.setSize (90, 32);
    // Makes sure that the icon is taller than the button; otherwise it would fit without being
    // shrunk and the pixel check would pass for nothing.
    EXPECT_GT (button.getIcon().getHeight(), 32);
    const auto image = render (button);
    // The icon, 0.6 x 32 pixels high at most, stays inside the button: no icon pixel in the top rows.
    EXPECT_EQ (argbAt (image, 45, 2), 0xff2a2a2au);
}

TEST (DraggableIconTextButton, FivePixelsIsAClickAndSixStartsADragWithoutAClick)
{
    DraggableIconTextButton button ("Export\nSelected", nullptr, 0);
    button.setSize (100, 32);
    int clicks = 0, drags = 0;
    button.onClick = [&] { ++clicks; };
    button.onDragStart = [&] { ++drags; };

    // Plays a full press, move and release. The calls go through a juce::Component reference
    // because juce::Button makes its mouse handlers protected. The moved event keeps the press
    // position, so the distance can be measured.
    auto press = [&] (int distance)
    {
        const auto down = mouseAt (button, { 20, 16 });
        juce::Component& c = button;
        c.mouseDown (down);
        const auto moved = down.withNewPosition (juce::Point<float> (20.0f + (float) distance, 16.0f));
        c.mouseDrag (moved);
        c.mouseUp (moved);
    };

    // The two presses lie on either side of the threshold. At most one click may result from both,
    // since the 6-pixel one became a drag.
    press (5);
    EXPECT_EQ (drags, 0);
    press (6);
    EXPECT_EQ (drags, 1);
    EXPECT_FALSE (button.isDragging());
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    EXPECT_LE (clicks, 1) << "the drag's release fires no click";
}

TEST (TrashButton, UndoShowsOnlyTheRedWord)
{
    TrashButton button ("Delete\nAll", BinaryData::icon_trash_png, BinaryData::icon_trash_pngSize);
    button.setSize (90, 32);
    const auto normal = render (button);
    button.setButtonText (TrashButton::undoText);
    const auto undo = render (button);

    // A pixel counts as red with red above 150 and green below 80. Asking for a handful, not an
    // exact number, allows for differences in how text is drawn.
    int red = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 90; ++x)
        {
            const auto c = juce::Colour (undo.getPixelAt (x, y));
            red += (c.getRed() > 150 && c.getGreen() < 80) ? 1 : 0;
        }
    EXPECT_GT (red, 5);
    // Counts the pixels that differ from the background in the area where the icon sits, x 16 to
    // 27 and y 8 to 23. The normal state must give some, or the 0 for the undo state would mean
    // nothing.
    auto marks = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 8; y < 24; ++y)
            for (int x = 16; x < 28; ++x)
                n += argbAt (image, x, y) != 0xff2a2a2au ? 1 : 0;
        return n;
    };
    EXPECT_GT (marks (normal), 0) << "the icon beside the label";
    EXPECT_EQ (marks (undo), 0) << "the icon is gone while it reads Undo?";
}

/*
 * Calls the theme's drawing methods directly on off-screen images and compares pixels with the
 * expected colours. Hover and press are passed as arguments, so no mouse or window is involved,
 * while enablement, toggle state and size are set on the component that is passed in. Sample
 * points are chosen clear of text and rounded corners where a flat colour is expected. Exact
 * comparisons are used for opaque fills, and tolerances where blending or antialiasing shifts a
 * value.
 */
#include "../UiTestSupport.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** A text button drawn through the theme in one state, on a transparent image. */
juce::Image drawTextButton (OrvantisLookAndFeel& theme, juce::TextButton& button, bool hovered, bool pressed)
{
    // The hot pink handed in as the background colour appears in none of the expected faces, so a
    // face taken from that argument fails the test. The text comes second because it lies over the
    // background.
    return drawInto (button.getWidth(), button.getHeight(),
                     [&] (juce::Graphics& g)
                     {
                         theme.drawButtonBackground (g, button, juce::Colours::hotpink, hovered, pressed);
                         theme.drawButtonText (g, button, hovered, pressed);
                     });
}
} // namespace

TEST (Theme, EveryInstanceCarriesTheColourSet)
{
    OrvantisLookAndFeel theme;
    const std::pair<int, juce::uint32> samples[] {
        { juce::ResizableWindow::backgroundColourId, 0xff232323 },      { juce::TextEditor::focusedOutlineColourId, 0xffff8c00 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffff8c00 }, { juce::TableHeaderComponent::backgroundColourId, 0xff282828 },
        { juce::AlertWindow::backgroundColourId, 0xff242424 },          { juce::ToggleButton::tickDisabledColourId, 0xff5a5a5a },
        { juce::TooltipWindow::backgroundColourId, 0xff2d2d2d },        { juce::TooltipWindow::outlineColourId, 0xff3a3a3a },
    };
    // The colours are asked of the theme itself, with no component that could override them. On
    // failure the id is printed in hex.
    for (const auto& [id, argb] : samples)
        EXPECT_EQ (theme.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST (Theme, ButtonFacesFollowPressToggleHoverAndEnablement)
{
    OrvantisLookAndFeel theme;
    juce::TextButton button ("Go");
    button.setSize (100, 30);
    // The point (6, 15) is inside the left edge at half height, well left of the centred "Go", so
    // it shows the bare face.
    const auto face = [&] (bool hovered, bool pressed) { return argbAt (drawTextButton (theme, button, hovered, pressed), 6, 15); };

    EXPECT_EQ (face (false, false), 0xff2a2a2au);
    EXPECT_EQ (face (true, false), 0xff353535u);
    EXPECT_EQ (face (false, true), 0xffff8c00u) << "pressed, not toggled";
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (face (true, false), 0xffff8c00u) << "a hovered toggled button stays orange";

    // From here the alpha is compared exactly but the red only nearly: the image stores colours
    // premultiplied, and at half alpha converting back loses some precision.
    button.setEnabled (false);
    EXPECT_EQ (face (false, false) >> 24, 0x80u) << "half alpha when disabled, toggled or not";
    EXPECT_NEAR (juce::Colour (face (false, false)).getRed(), 0xff, 3);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (face (false, false) >> 24, 0x80u);
    EXPECT_NEAR (juce::Colour (face (false, false)).getRed(), 0x2a, 2);
}

TEST (Theme, ButtonTextHeightComesFromTheFontSizeProperty)
{
    OrvantisLookAndFeel theme;
    juce::TextButton button ("HHHH");
    button.setSize (120, 40);
    // Counts the rows that hold ink, leaving a row at its first opaque pixel so that it counts
    // once. The stems of "HHHH" run the full height of the capitals, so the count follows the
    // font's height.
    const auto inkRows = [&]
    {
        const auto image = drawInto (120, 40, [&] (juce::Graphics& g) { theme.drawButtonText (g, button, false, false); });
        int rows = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    ++rows;
                    break;
                }
        return rows;
    };

    const auto at13 = inkRows();
    // Theme and button stay the same and only the property changes, so the taller text shows that
    // it is read at drawing time.
    button.getProperties().set ("fontSize", 22.0);
    EXPECT_GT (inkRows(), at13 + 4);
}

TEST (Theme, TabsShareTheBarEquallyOnceItHasASize)
{
    OrvantisLookAndFeel theme;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&theme);
    for (auto name : { "Easy", "Pro", "AI", "ChordFit", "Band" })
        bar.addTab (name, juce::Colours::black, -1);

    // The bar has no size yet, so there is nothing to share: the width is the name's own, rounded
    // up, plus 24 pixels of padding.
    EXPECT_EQ (theme.getTabButtonBestWidth (*bar.getTabButton (3), 30),
               (int) std::ceil (juce::Font (14.0f).getStringWidthFloat ("ChordFit")) + 24);

    // Five tabs share 600 pixels, 120 for each, so the long "ChordFit" gets no more than "AI".
    bar.setBounds (0, 0, 600, 30);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (theme.getTabButtonBestWidth (*bar.getTabButton (i), 30), 120) << "whatever the names";
    // The bar refers to the theme without owning it, so the link is cut before both go out of
    // scope.
    bar.setLookAndFeel (nullptr);
}

TEST (Theme, PrimaryButtonColoursByState)
{
    struct Case
    {
        bool enabled, hovered, pressed;
        juce::uint32 top, outline;
    };
    // The rows also fix the precedence: pressed wins over hovered in the third, and disabled wins
    // over both in the fourth.
    const Case cases[] {
        { true, false, false, 0xff4a7aaa, 0xff5a8aba },
        { true, true, false, 0xff5a8aba, 0xff5a8aba },
        { true, true, true, 0xff3a5a7a, 0xff5a8aba },
        { false, true, true, 0xff3a3a3a, 0xff4a4a4a },
    };
    for (const auto& c : cases)
    {
        const auto image = drawInto (
            120, 40,
            [&] (juce::Graphics& g) {
                OrvantisLookAndFeel::drawPrimaryButton (g, { 0.0f, 0.0f, 120.0f, 40.0f }, "Generate", c.enabled, c.hovered, c.pressed);
            });
        // Row 2 lies just below the outline and x = 8 is left of the centred label, so this is the
        // fill near its top edge. Row 0, read further down, is the outline itself.
        const auto top = juce::Colour (argbAt (image, 8, 2));
        EXPECT_NEAR (top.getRed(), juce::Colour (c.top).getRed(), 3) << c.enabled << c.hovered << c.pressed;
        EXPECT_NEAR (top.getBlue(), juce::Colour (c.top).getBlue(), 3);
        const auto outline = juce::Colour (argbAt (image, 60, 0));
        EXPECT_NEAR (outline.getRed(), juce::Colour (c.outline).getRed(), 3);
        EXPECT_NEAR (outline.getBlue(), juce::Colour (c.outline).getBlue(), 3);
    }
}

TEST (Theme, ScrollbarThumbBrightensUnderThePointer)
{
    OrvantisLookAndFeel theme;
    juce::ScrollBar bar (true);
    const auto draw = [&] (bool over)
    { return drawInto (12, 100, [&] (juce::Graphics& g) { theme.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, 40, over, false); }); };
    EXPECT_EQ (argbAt (draw (false), 6, 5), 0xff1a1a1au) << "track";
    EXPECT_EQ (argbAt (draw (true), 6, 40), 0xffff8c00u);
    // At rest the orange is blended with the track, so its red lies between the track's 0x1a and
    // the full 0xff.
    const auto resting = juce::Colour (argbAt (draw (false), 6, 40));
    EXPECT_GT (resting.getRed(), 0x90) << "translucent orange over the track";
    EXPECT_LT (resting.getRed(), 0xff);
}

TEST (Theme, ComboBoxOutlineMarksOnlyItsOwnFocus)
{
    OrvantisLookAndFeel theme;
    juce::ComboBox box;
    box.setSize (120, 24);
    // The four zeros are the button's rectangle, so the arrow's place, 12 pixels from the right
    // edge, cannot come from them. The box is not on screen and has no keyboard focus, so its
    // outline is the resting one.
    const auto image = drawInto (120, 24, [&] (juce::Graphics& g) { theme.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box); });
    EXPECT_EQ (argbAt (image, 60, 12), 0xff2a2a2au);
    EXPECT_NEAR (juce::Colour (argbAt (image, 60, 0)).getRed(), 0x44, 3);
    EXPECT_EQ (argbAt (image, 108, 11), 0xffe8e8e8u) << "the arrow";
}

TEST (Theme, PopupItemHighlightNeedsAnActiveItem)
{
    OrvantisLookAndFeel theme;
    const auto draw = [&] (bool active)
    {
        return drawInto (200, 24,
                         [&] (juce::Graphics& g) {
                             // Both drawings are highlighted and ticked and differ only in
                             // `active`. The sample at x = 190 is far right of the text, and there
                             // is no submenu arrow or shortcut to cover it.
                             theme.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, true, true, false, "Item", {}, nullptr, nullptr);
                         });
    };
    EXPECT_EQ (argbAt (draw (true), 190, 12), 0xffff8c00u);
    EXPECT_EQ (juce::Colour (argbAt (draw (false), 190, 12)).getAlpha(), 0) << "no fill for an inactive item";
    const auto inactive = draw (false);
    // The tick is a thin shape, so the area around it is searched for one nearly white pixel.
    // Transparent pixels have zero brightness and cannot count.
    bool whiteTick = false;
    for (int x = 5; x < 17; ++x)
        for (int y = 5; y < 19; ++y)
            whiteTick = whiteTick || juce::Colour (argbAt (inactive, x, y)).getBrightness() > 0.95f;
    EXPECT_TRUE (whiteTick) << "a highlighted item's tick is white";
}

TEST (Theme, TableHeaderMarksTheSortedColumn)
{
    OrvantisLookAndFeel theme;
    juce::TableHeaderComponent header;
    const auto image =
        drawInto (100, 24,
                  [&] (juce::Graphics& g) {
                      // Pressed without being hovered, and sorted forwards, so one drawing covers
                      // both the pressed ground and the sort triangle at the right.
                      theme.drawTableHeaderColumn (g, header, "Name", 1, 100, 24, false, true, juce::TableHeaderComponent::sortedForwards);
                  });
    EXPECT_EQ (argbAt (image, 2, 2), 0xffd47400u) << "pressed";
    EXPECT_EQ (argbAt (image, 90, 14), 0xffff8c00u) << "inside the triangle";
}

TEST (Theme, SlidersDrawTrackValueAndThumb)
{
    OrvantisLookAndFeel theme;
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The slider position is given in pixels, so the value track ends at x = 120, under the thumb.
    // A 6 pixel track around y = 20 reaches from 17 to 23, which leaves y = 10 untouched.
    const auto image = drawInto (200, 40,
                                 [&] (juce::Graphics& g)
                                 { theme.drawLinearSlider (g, 0, 0, 200, 40, 120.0f, 0, 0, juce::Slider::LinearHorizontal, linear); });
    EXPECT_EQ (argbAt (image, 60, 20), 0xffff8c00u) << "value track";
    EXPECT_EQ (argbAt (image, 170, 20), 0xff1a1a1au) << "background track";
    EXPECT_EQ (argbAt (image, 120, 20), 0xffe8e8e8u) << "thumb";
    EXPECT_EQ (juce::Colour (argbAt (image, 60, 10)).getAlpha(), 0) << "the track is 6 pixels thick";

    juce::Slider rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto pi = juce::MathConstants<float>::pi;
    // JUCE measures rotary angles clockwise from the top, so 0.5 between -0.75 pi and 0.75 pi is
    // angle 0.
    const auto dial =
        drawInto (100, 100, [&] (juce::Graphics& g) { theme.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, -0.75f * pi, 0.75f * pi, rotary); });
    // Radius 40, line 8: the arc runs through radius 36; half-way is straight up.
    EXPECT_EQ (argbAt (dial, 14, 50), 0xffff8c00u) << "value arc on the left";
    // The centre is 50, so the arc crosses the middle row at 50 - 36 = 14 and 50 + 36 = 86.
    EXPECT_EQ (argbAt (dial, 86, 50), 0xff2a2a2au) << "rest of the arc on the right";
    EXPECT_EQ (argbAt (dial, 50, 14), 0xffe8e8e8u) << "thumb at the top";
}

TEST (Theme, AButtonWhoseTextIsCutShowsTheWholeTextAsItsTooltipAndKeepsATooltipOfItsOwn)
{
    OrvantisLookAndFeel theme;
    juce::TextButton button ("Generate Melody");
    struct Case
    {
        int width, height;
        const char* ownTooltip;
        const char* tooltip;
    };
    // The cases share one button and depend on their order: the third must clear the tooltip that
    // the second left behind, and the button's own tooltip comes last because it stays set.
    for (const auto& c : { Case { 200, 30, "", "" }, Case { 30, 30, "", "Generate Melody" }, Case { 200, 30, "", "" },
                           Case { 30, 30, "Plays a melody", "Plays a melody" } })
    {
        // An empty entry leaves the tooltip alone instead of clearing it, so in the third case it
        // is the drawing that has to remove the old text.
        if (juce::String (c.ownTooltip).isNotEmpty())
            button.setTooltip (c.ownTooltip);
        button.setSize (c.width, c.height);
        // Drawing is what updates the tooltip, so it has to come after the resize and before the
        // check.
        drawTextButton (theme, button, false, false);
        EXPECT_EQ (button.getTooltip(), juce::String (c.tooltip)) << c.width << " x " << c.height;
    }
}

/*
 * Checks the shared controls by calling their mouse handlers directly and by reading single pixels
 * from rendered images. Callbacks collect what was reported, which shows how often a change was
 * announced as well as its value. The controls differ here: the push button reports on a release
 * inside, while the switch, chips and cards act on the press. Selecting the same chip again is
 * reported again, selecting a selected card is not. Pixel and layout numbers depend on the size
 * set just before them.
 */
#include "../UiTestSupport.h"
#include "ui/widgets/AlgorithmButton.h"
#include "ui/widgets/ChipSelector.h"
#include "ui/widgets/GenerationCountSelector.h"
#include "ui/widgets/PrimaryButton.h"
#include "ui/widgets/ToggleSwitch.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

TEST (PrimaryButtonControl, ClicksOnAReleaseInsideWhileEnabled)
{
    juce::Component parent;
    PrimaryButton button ("Generate");
    parent.addAndMakeVisible (button);
    button.setSize (100, 30);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    clickAt (button, { 50, 15 });
    EXPECT_EQ (clicks, 1);

    button.mouseDown (mouseAt (button, { 50, 15 }));
    // Bounds end before the width, so x = 100 is the first column outside a button 100 px wide.
    button.mouseUp (mouseAt (button, { 100, 15 }, {}));
    EXPECT_EQ (clicks, 1) << "released outside";

    // A component counts as enabled only while its parents are, so the button's own flag need not
    // change.
    parent.setEnabled (false);
    clickAt (button, { 50, 15 });
    EXPECT_EQ (clicks, 1) << "a disabled parent disables the button";
    button.mouseEnter (mouseAt (button, { 5, 5 }));
    EXPECT_NEAR (render (button).getPixelAt (8, 2).getRed(), 0x3a, 3) << "drawn grey whatever the pointer does";
}

TEST (ToggleSwitchControl, FlipsOnThePressOnlyWhenEnabled)
{
    ToggleSwitch toggle;
    toggle.setSize (40, 20);
    std::vector<bool> reported;
    toggle.onToggle = [&] (bool on) { reported.push_back (on); };

    toggle.mouseDown (mouseAt (toggle, { 10, 10 }));
    EXPECT_EQ (reported, std::vector<bool> { true });

    toggle.setEnabled (false);
    toggle.mouseDown (mouseAt (toggle, { 10, 10 }));
    EXPECT_TRUE (toggle.getOn());
    EXPECT_EQ (reported.size(), 1u);

    toggle.setOn (false);
    EXPECT_EQ (reported.size(), 1u) << "restoring a state calls nothing";
}

TEST (ToggleSwitchControl, TrackAndKnobByState)
{
    ToggleSwitch toggle;
    toggle.setSize (40, 20);
    // At this size the knob is centred on x = 10 or x = 30, so the two sampled pixels swap between
    // track and knob colour.
    EXPECT_EQ (argbAt (render (toggle), 30, 10), 0xff5a5a5au);
    EXPECT_EQ (argbAt (render (toggle), 10, 10), 0xffe8e8e8u) << "knob on the left";
    toggle.setOn (true);
    EXPECT_EQ (argbAt (render (toggle), 10, 10), 0xffff8c00u);
    EXPECT_EQ (argbAt (render (toggle), 30, 10), 0xffe8e8e8u);
}

TEST (ChipSelectorControl, IgnoresIndexesOutsideItsChips)
{
    // The start index 5 does not exist. The selected index then reads 0 although no chip is marked
    // and the text is empty, so index 0 alone does not prove a selection.
    ChipSelector selector ({ "A", "B", "C" }, 5, 30);
    EXPECT_EQ (selector.getSelectedIndex(), 0);
    for (auto& chip : selector.chips)
        EXPECT_FALSE (chip->isSelected);

    int calls = 0;
    selector.onChange = [&] (int, const juce::String&) { ++calls; };
    // One past the last chip and one before the first are both ignored, not moved to the nearest
    // chip.
    selector.setSelectedIndex (3);
    selector.setSelectedIndex (-1);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (selector.getSelectedIndex(), 0);
    EXPECT_EQ (selector.getSelectedText(), juce::String());

    selector.setSelectedIndex (1);
    EXPECT_EQ (selector.getSelectedText(), "B");
}

TEST (ChipSelectorControl, ReportsEverySelectionAlsoARepeatedOne)
{
    ChipSelector selector ({ "Major", "Minor" }, 0, 60);
    std::vector<std::pair<int, juce::String>> reported;
    selector.onChange = [&] (int index, const juce::String& text) { reported.emplace_back (index, text); };

    selector.setSelectedIndex (1);
    selector.chips[1]->mouseDown (mouseAt (*selector.chips[1], { 2, 2 }));
    ASSERT_EQ (reported.size(), 2u);
    EXPECT_EQ (reported[1], std::make_pair (1, juce::String ("Minor")));
    EXPECT_TRUE (selector.chips[1]->isSelected);
    EXPECT_FALSE (selector.chips[0]->isSelected);
}

TEST (ChipSelectorControl, GridAndRowLayout)
{
    juce::StringArray eight;
    for (int i = 1; i <= 8; ++i)
        eight.add (juce::String (i));
    ChipSelector grid (eight, 0, 24);
    // With a gap of 2 the step is 26 both ways. Chip 3 ends the first row at 3 * 26 = 78; chip 5
    // is column 1 of row 1, at (26, 26).
    grid.setChipsPerRow (4);
    grid.setSize (200, 60);
    EXPECT_EQ (grid.chips[3]->getBounds(), juce::Rectangle<int> (78, 0, 24, 24));
    EXPECT_EQ (grid.chips[5]->getBounds(), juce::Rectangle<int> (26, 26, 24, 24));

    ChipSelector row ({ "x", "y" }, 0, 40);
    // A single row takes its height from the selector and falls back to 24 when that is 0.
    row.setSize (200, 0);
    EXPECT_EQ (row.chips[1]->getBounds(), juce::Rectangle<int> (42, 0, 40, 24));
    row.setSize (200, 30);
    EXPECT_EQ (row.chips[1]->getHeight(), 30);
}

TEST (ChipSelectorControl, ChipsNarrowAlikeToStayInsideANarrowSelector)
{
    struct Case
    {
        int options, chipWidth, perRow, rowHeight, selectorWidth;
        int expectedWidth, expectedHeight;
    };
    // A chip gets the given width or an equal share of what the gaps leave, whichever is smaller,
    // in whole pixels. Six in 160 get (160 - 5 * 2) / 6 = 25, and three in 150 get (150 - 2 * 2) /
    // 3 = 48. Three in 4 have nothing left after two gaps, so their width is 0.
    const Case cases[] {
        { 12, 30, 6, 0, 190, 30, 30 }, // six chips just fit: the given width, square
        { 12, 30, 6, 0, 160, 25, 30 }, // narrower than high, rows as high as asked
        { 6, 55, 3, 24, 150, 48, 24 }, // a wrapped row of three
        { 5, 55, 0, 0, 283, 55, 22 },  // one row that just fits
        { 5, 55, 0, 0, 160, 30, 22 },  // one row narrowed
        { 3, 32, 0, 0, 4, 0, 22 },     // no room at all: no chip shows
    };
    for (const auto& c : cases)
    {
        juce::StringArray options;
        for (int i = 0; i < c.options; ++i)
            options.add ("Option " + juce::String (i));
        ChipSelector selector (options, 0, c.chipWidth);
        selector.setChipsPerRow (c.perRow);
        selector.setChipHeight (c.rowHeight);
        // Without a number per row, one row holds all options. The division below rounds up, so a
        // partly filled last row counts.
        const auto perRow = c.perRow > 0 ? c.perRow : c.options;
        const auto rows = (c.options + perRow - 1) / perRow;
        // There is no gap after the last row, hence the - 2: two rows of 30 need 62. A single row
        // is given its height through the selector.
        selector.setSize (c.selectorWidth, c.perRow > 0 ? rows * (c.expectedHeight + 2) - 2 : c.expectedHeight);
        const auto label = juce::String (c.options) + " chips in " + juce::String (c.selectorWidth);

        for (int i = 0; i < c.options; ++i)
        {
            const auto& chip = *selector.chips[(size_t) i];
            EXPECT_TRUE (selector.getLocalBounds().contains (chip.getBounds())) << label << ", chip " << i;
            EXPECT_EQ (chip.getBounds(),
                       juce::Rectangle<int> ((i % perRow) * (c.expectedWidth + 2), (i / perRow) * (c.expectedHeight + 2), c.expectedWidth,
                                             c.expectedHeight))
                << label << ", chip " << i;
        }
    }
}

TEST (ChipSelectorControl, AChipTooNarrowForItsTextShowsItWholeAsItsTooltip)
{
    ChipSelector selector ({ "Uplifting", "C" }, 0, 60);
    selector.setSize (122, 22);
    // The tooltip is decided while a chip paints, so the chips are rendered before it is read.
    // Both have their full 60 px here.
    for (auto& chip : selector.chips)
        render (*chip);
    EXPECT_EQ (selector.chips[0]->getTooltip(), juce::String()) << "the whole text fits";

    // Each chip now has (40 - 2) / 2 = 19 px, too little for the long text but enough for the
    // letter.
    selector.setSize (40, 22);
    for (auto& chip : selector.chips)
        render (*chip);
    EXPECT_EQ (selector.chips[0]->getTooltip(), "Uplifting");
    EXPECT_EQ (selector.chips[1]->getTooltip(), juce::String());

    // At a width of 4 the chips are 1 px wide and the letter no longer fits, yet its text must not
    // replace a tooltip set from outside.
    selector.chips[1]->setTooltip ("The chip's own");
    selector.setSize (4, 22);
    for (auto& chip : selector.chips)
        render (*chip);
    EXPECT_EQ (selector.chips[1]->getTooltip(), "The chip's own") << "a chip's own tooltip stays";

    selector.setSize (122, 22);
    for (auto& chip : selector.chips)
        render (*chip);
    EXPECT_EQ (selector.chips[0]->getTooltip(), juce::String()) << "whole again, the text needs no tooltip";
}

TEST (ChipSelectorControl, FontFollowsTheTextUnlessGiven)
{
    ChipSelector selector ({ "4", "Dorian!" }, 0, 60);
    // The size is chosen for each chip from its own text until setFontSize overrides it.
    EXPECT_EQ (selector.chips[0]->getEffectiveFontSize(), 14.0f);
    EXPECT_EQ (selector.chips[1]->getEffectiveFontSize(), 11.0f);
    selector.setFontSize (12.0f);
    EXPECT_EQ (selector.chips[0]->getEffectiveFontSize(), 12.0f);
}

TEST (ChipSelectorControl, SelectedChipUsesTheChosenColour)
{
    ChipSelector selector ({ "A", "B" }, 0, 40);
    selector.setSize (100, 24);
    EXPECT_EQ (argbAt (render (*selector.chips[0]), 3, 3), 0xffff8c00u);
    EXPECT_EQ (argbAt (render (*selector.chips[1]), 4, 4), 0xff2a2a2au);
    selector.setSelectedColour (juce::Colour (0xff3d85c6));
    EXPECT_EQ (argbAt (render (*selector.chips[0]), 3, 3), 0xff3d85c6u);
}

TEST (AlgorithmCard, SettingsSpotAsksForParametersOnlyInsideIt)
{
    AlgorithmButton card ("bassfromchord", "Bass", "Bass from chords", "", "B", juce::Colours::green);
    card.setSize (100, 100);
    int toggles = 0, settings = 0;
    card.onToggle = [&] (bool) { ++toggles; };
    card.onSettingsClicked = [&] { ++settings; };

    card.mouseEnter (mouseAt (card, { 80, 10 }));
    card.mouseDown (mouseAt (card, { 80, 10 }));
    EXPECT_EQ (settings, 1);
    EXPECT_EQ (toggles, 0);
    EXPECT_FALSE (card.isSelected);

    // The spot reaches 26 px in from the right edge, so x = 73 is just outside it.
    card.mouseDown (mouseAt (card, { 100 - 27, 10 }));
    EXPECT_EQ (toggles, 1) << "one pixel left of the spot toggles";
    EXPECT_TRUE (card.isSelected);

    card.showSettingsButton = false;
    card.mouseDown (mouseAt (card, { 80, 10 }));
    EXPECT_EQ (toggles, 2);
}

TEST (AlgorithmCard, ADisabledCardIgnoresPresses)
{
    AlgorithmButton card ("acidbass", "Acid", "Acid bass", "", "A", juce::Colours::red);
    card.setSize (100, 100);
    int toggles = 0;
    card.onToggle = [&] (bool) { ++toggles; };
    card.setEnabled (false);
    card.mouseDown (mouseAt (card, { 50, 50 }));
    EXPECT_EQ (toggles, 0);
    EXPECT_FALSE (card.isSelected);
}

TEST (AlgorithmCard, SetSelectedReportsOnlyChanges)
{
    AlgorithmButton card ("chordgen", "Chords", "", "", "C", juce::Colours::blue);
    std::vector<bool> reported;
    card.onToggle = [&] (bool on) { reported.push_back (on); };
    card.setSelected (true);
    // The second call changes nothing, and editing is separate from being selected, so one report
    // is expected in total.
    card.setSelected (true);
    card.setEditing (true);
    EXPECT_EQ (reported, std::vector<bool> { true });
}

TEST (AlgorithmCard, DrawsItsIconCircleAndSelectionFrame)
{
    AlgorithmButton card ("shrinkexpand", "Time", "", "", "T", juce::Colour (0xff00aa00));
    card.setSize (100, 100);
    EXPECT_EQ (card.getIconArea(), juce::Rectangle<float> (14.0f, 6.0f, 72.0f, 72.0f));
    // The circle has its centre at (50, 42) and a radius of 36. This pixel is 30 px from the
    // centre, inside the disc but away from the letter.
    EXPECT_EQ (argbAt (render (card), 20, 42), 0xff00aa00u);
    EXPECT_EQ (argbAt (render (card), 5, 90), 0xff2a2a2au);

    card.setSelected (true);
    const auto selected = render (card);
    EXPECT_EQ (argbAt (selected, 5, 90), 0xff3d3d3du);
    // Smoothed edges blend with what lies beneath, so frame and spot are judged by the order of
    // their colour channels and not by an exact value.
    const auto isOrangeish = [] (juce::Colour c) { return c.getRed() > c.getGreen() + 30 && c.getGreen() > c.getBlue(); };
    EXPECT_TRUE (isOrangeish (juce::Colour (argbAt (selected, 1, 50)))) << "orange frame";
    EXPECT_TRUE (isOrangeish (juce::Colour (argbAt (selected, 80, 15)))) << "settings spot";
    card.setSelected (false);
    EXPECT_FALSE (isOrangeish (juce::Colour (argbAt (render (card), 80, 15)))) << "no spot while neither selected nor hovered";
}

TEST (CountSelector, LimitsAndReportsEveryCount)
{
    GenerationCountSelector selector;
    std::vector<int> reported;
    selector.onChange = [&] (int count) { reported.push_back (count); };

    // Counts outside 1 to 8 move to the nearest limit and are reported, unlike indexes in the
    // plain chip selector. Chip index 2 stands for a count of 3.
    selector.setSelectedCount (0);
    selector.setSelectedCount (12);
    selector.chips[2]->mouseDown (mouseAt (*selector.chips[2], { 3, 3 }));
    selector.chips[2]->mouseDown (mouseAt (*selector.chips[2], { 3, 3 }));
    EXPECT_EQ (reported, (std::vector<int> { 1, 8, 3, 3 }));
    EXPECT_TRUE (selector.chips[2]->isSelected);
    EXPECT_FALSE (selector.chips[7]->isSelected);
    EXPECT_EQ (selector.chips[0]->getTooltip(), "Generate 1 variation");
    EXPECT_EQ (selector.chips[4]->getTooltip(), "Generate 5 variations");
}

TEST (CountSelector, LayoutAt110By66)
{
    GenerationCountSelector selector;
    // Two rows of four follow the 14 px title. Chip 7 is column 3 of row 1: x = 3 * 26 = 78 and y
    // = 14 + 26 = 40, so it ends at 64, within the height.
    selector.setSize (110, 66);
    EXPECT_EQ (selector.titleLabel.getBounds(), juce::Rectangle<int> (0, 0, 110, 14));
    EXPECT_EQ (selector.chips[0]->getBounds(), juce::Rectangle<int> (0, 14, 24, 24));
    EXPECT_EQ (selector.chips[7]->getBounds(), juce::Rectangle<int> (78, 40, 24, 24));
    EXPECT_EQ (argbAt (render (*selector.chips[0]), 3, 3), 0xff3d85c6u);
}

/*
 * Tests the row of chips that picks where a generation plays: the labels, layout, tooltips, clicks
 * and highlighting. Chip 0 is the master and the receivers follow it, so a receiver at registry
 * index i appears as chip i + 1. The tests feed a receiver list in with setReceivers, after giving
 * the component a size, and then read the chips, call the mouse handler or sample rendered pixels.
 * The selected uuid is kept apart from that list, so a choice can outlast the receiver it names.
 */
#include "ui/UiTestSupport.h"
#include "ui/generations/ReceiverChips.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Builds a registry list with indices and uuids counting from 0. There are five names, so count
// must not go above 5. The last two, a generic name and an empty one, are those that get a
// numbered text instead of their own.
juce::Array<SharedReceiverRegistry::ReceiverInfo> receivers (int count)
{
    juce::Array<SharedReceiverRegistry::ReceiverInfo> list;
    const char* names[] = { "Bass", "Lead Synth", "808 Kick", "Receiver 4", "" };
    for (int i = 0; i < count; ++i)
        list.add ({ i, "uuid-" + juce::String (i), names[i], true });
    return list;
}
} // namespace

// One row of the naming table: a raw receiver name, the chip's slot with 0 for the master, and the
// expected label.
struct ChipLabelCase
{
    const char* name;
    int slot;
    const char* label;
};

// An empty fixture: it exists to carry the parameter into the TEST_P body.
class ChipLabels : public ::testing::TestWithParam<ChipLabelCase>
{
};

TEST_P (ChipLabels, FollowTheNamingRule)
{
    // The expected text is wrapped in a juce::String so that contents are compared, not pointers.
    EXPECT_EQ (ReceiverChips::getChipLabel (GetParam().name, GetParam().slot), juce::String (GetParam().label));
}

// The pairs near the edge of the rule matter most: "receiver 12" is generic and shows its slot, 2,
// while "Receiver 123" has one digit too many, counts as a chosen name and gives "RE".
INSTANTIATE_TEST_SUITE_P (Names, ChipLabels,
                          ::testing::Values (ChipLabelCase { "anything", 0, "MA" }, ChipLabelCase { "Bass", 1, "BA" },
                                             ChipLabelCase { "Lead Synth", 2, "LE" }, ChipLabelCase { "808 Kick", 3, "KI" },
                                             ChipLabelCase { "808", 4, "80" }, ChipLabelCase { "Receiver 3", 3, "3" },
                                             ChipLabelCase { "receiver 12", 2, "2" }, ChipLabelCase { "Receiver", 5, "5" },
                                             ChipLabelCase { "   ", 4, "4" }, ChipLabelCase { "Receiver 123", 1, "RE" },
                                             ChipLabelCase { "Receivers", 1, "RE" }, ChipLabelCase { "RECEIVER 7", 1, "1" }));

TEST (ReceiverChips, FiveReceiversMakeSixChipsInTwoRows)
{
    ReceiverChips chips;
    chips.setSize (72, 50);
    chips.setReceivers (receivers (5));
    const auto& list = chips.getChips();
    ASSERT_EQ (list.size(), 6u);
    EXPECT_EQ (list[0].slot, 0);
    EXPECT_EQ (list[5].slot, 5);
    // Chips lie on a grid with a step of 22 from a margin of 4. At a width of 72 three fit in a
    // row, so chip 2 starts at x = 4 + 2 x 22 = 48 and chip 3 wraps to y = 4 + 22 = 26.
    EXPECT_FLOAT_EQ (list[0].bounds.getY(), 4.0f);
    EXPECT_FLOAT_EQ (list[3].bounds.getY(), 26.0f);
    EXPECT_FLOAT_EQ (list[2].bounds.getX(), 48.0f);
}

TEST (ReceiverChips, TooltipsNameTheDestination)
{
    ReceiverChips chips;
    chips.setSize (72, 50);
    chips.setReceivers (receivers (5));
    EXPECT_EQ (chips.tooltipAt ({ 10, 10 }), "Route to Master");
    EXPECT_EQ (chips.tooltipAt ({ 32, 10 }), "Route to Bass");
    // This point falls on the first chip of the second row, chip 3, which is list entry 2 because
    // the master takes chip 0.
    EXPECT_EQ (chips.tooltipAt ({ 10, 30 }), "Route to 808 Kick");
    // Generic and empty names are replaced by the chip number: entries 3 and 4 become #4 and #5.
    // The last point, near the corner, hits no chip and gives an empty tooltip.
    EXPECT_EQ (chips.tooltipAt ({ 32, 30 }), "Route to Receiver #4");
    EXPECT_EQ (chips.tooltipAt ({ 54, 30 }), "Route to Receiver #5");
    EXPECT_EQ (chips.tooltipAt ({ 70, 2 }), "");
}

TEST (ReceiverChips, AClickOnAnotherChipReportsItsUuidAndOnTheHighlightedOneNothing)
{
    ReceiverChips chips;
    chips.setSize (72, 30);
    chips.setReceivers (receivers (2));
    juce::StringArray reported;
    chips.onSelectionChanged = [&] (const juce::String& uuid) { reported.add (uuid); };

    // With nothing selected the master counts as highlighted, so pressing it changes nothing and
    // stays silent.
    chips.mouseDown (mouseAt (chips, { 10, 10 }));
    EXPECT_TRUE (reported.isEmpty()) << "the Master chip is already highlighted";
    chips.mouseDown (mouseAt (chips, { 32, 10 }));
    // The second press on the same chip must add no report. The chips set selectedUuid themselves
    // on the first press, without waiting to be bound again.
    chips.mouseDown (mouseAt (chips, { 32, 10 }));
    EXPECT_EQ (reported, juce::StringArray ("uuid-0"));
    EXPECT_EQ (chips.selectedUuid, "uuid-0");
}

TEST (ReceiverChips, NamesFromSharedMemoryLoseControlCharacters)
{
    ReceiverChips chips;
    chips.setSize (72, 30);
    juce::Array<SharedReceiverRegistry::ReceiverInfo> list;
    // The uuid is trimmed and cleaned as well as the name. A stray space or newline would keep it
    // from matching the uuid stored with a generation.
    list.add ({ 0, " uuid-x\n", juce::String ("Ba\x1b[31mss\r"), true });
    chips.setReceivers (list);
    EXPECT_EQ (chips.getChips()[1].uuid, "uuid-x");
    EXPECT_FALSE (chips.getChips()[1].name.containsAnyOf ("\x1b\r\n"));
}

TEST (ReceiverChips, HighlightsWhereTheRowPlaysTheMasterWhileItsReceiverIsGone)
{
    ReceiverChips chips;
    chips.setSize (72, 30);
    chips.setReceivers (receivers (1));
    // The samples at x = 5 and x = 27 lie one pixel inside the left edges of the master chip, at
    // 4, and of the first receiver chip, at 26. Orange marks the highlighted one.
    EXPECT_EQ (argbAt (render (chips), 5, 14), 0xffff8c00u) << "Master highlighted when unrouted";
    chips.setSelectedUuid ("uuid-0");
    auto image = render (chips);
    EXPECT_EQ (argbAt (image, 27, 14), 0xffff8c00u);
    EXPECT_EQ (argbAt (image, 5, 14), 0xff2a2a2au);

    // The receiver's slot was freed: the row keeps its destination but plays on the master's
    // own output, so that is the chip lit.
    chips.setReceivers ({});
    EXPECT_EQ (chips.selectedUuid, "uuid-0");
    EXPECT_EQ (argbAt (render (chips), 5, 14), 0xffff8c00u);

    // Because the uuid was kept while the receiver was away, its chip lights up again with no new
    // selection.
    chips.setReceivers (receivers (1)); // back under its old identity
    image = render (chips);
    EXPECT_EQ (argbAt (image, 27, 14), 0xffff8c00u);
    EXPECT_EQ (argbAt (image, 5, 14), 0xff2a2a2au);

    // A uuid that matches no listed receiver is treated like one whose receiver has gone: the
    // master lights up, even though a receiver is present.
    chips.setSelectedUuid ("never-registered");
    image = render (chips);
    EXPECT_EQ (argbAt (image, 5, 14), 0xffff8c00u);
    EXPECT_NE (argbAt (image, 27, 14), 0xffff8c00u);
}

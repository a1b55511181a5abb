#include "GenerationsTableTestSupport.h"
#include "ui/ShownEditor.h"
#include "ui/UiTestSupport.h"

#include "helpers/TestHome.h"
#include "ui/generations/GenerationRowComponent.h"

#include "core/processor/PluginProcessor.h"
#include "ui/generations/ReceiverChips.h"
#include "ui/generations/RightPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The chips cut from the shown window where their row shows them, with 8 pixels of the row
    around them; `origin` receives where the chips' own top left lies in the picture. */
juce::Image chipsCloseUp (ShownEditor& shown, ReceiverChips& chips, juce::Point<int>& origin)
{
    const auto bounds = shown.editor->getLocalArea (&chips, chips.getLocalBounds());
    const auto area = bounds.expanded (8).getIntersection (shown.editor->getLocalBounds());
    origin = bounds.getPosition() - area.getPosition();
    return shown.editor->createComponentSnapshot (area, true, 1.0f);
}

} // namespace

TEST (GenerationsPanelScreenshots, RightPanel)
{
    ShownEditor shown;
    shown.dropPhrase ("chords2.mid");
    ASSERT_TRUE (shown.generateInProTab ({ "bassfromchord", "chordgen", "acidbass" }));
    shown.settleRows();
    auto& table = shown.table();
    ASSERT_EQ (table.getNumRows(), 3);
    for (const int tick : { 0, 2 })
        clickAt (*table.getRow (tick), table.getRow (tick)->getSelectArea().getCentre());
    shown.settleRows();

    auto& panel = shown.generations();
    const auto image = shown.shoot (panel, "RightPanel-three-generations-two-ticked");
    EXPECT_EQ (image.getWidth(), 900 - panel.getX()) << "the window's right part";
    EXPECT_EQ (argbAt (image, 0, 300), 0xff3a3a3au) << "border";
    EXPECT_EQ (argbAt (image, 4, 300), 0xff232323u) << "background";
    EXPECT_EQ (panel.getExportSelectedButton().getButtonText(), "Export\nSelected (2)");
    EXPECT_EQ (panel.getHeaderHeight(), 142) << "two rows of buttons at the window's default width";

    // A wider window gives the panel room for one row of buttons.
    shown.editor->setSize (1400, 800);
    shown.settleRows();
    shown.shoot (panel, "RightPanel-wide-window-one-row");
    EXPECT_LT (panel.getHeaderHeight(), 142);
}

TEST (GenerationsPanelScreenshots, TrashWindow)
{
    ShownEditor shown;
    shown.dropPhrase ("bass1.mid");
    ASSERT_TRUE (shown.generateInProTab ({ "acidbass" }));
    shown.settleRows();
    auto& panel = shown.generations();
    auto& deleteAll = panel.getDeleteAllButton();
    ShownEditor::click (deleteAll);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return deleteAll.getButtonText() == "Undo?"; }));
    ASSERT_NE (deleteAll.getState(), juce::Button::buttonDown) << "released";
    shown.table().flushPendingRebuild(); // what the next turn of the message loop shows
    const auto image = shown.shoot (panel, "RightPanel-delete-all-undo-window");

    const auto b = panel.getDeleteAllButton().getBounds();
    EXPECT_EQ (panel.getDeleteAllButton().getButtonText(), "Undo?");
    EXPECT_EQ (argbAt (image, b.getX() + 3, b.getY() + 3), 0xff2a2a2au);
}

TEST (GenerationsPanelScreenshots, ReceiverChips)
{
    // Routing switches on only while a receiver runs, so a row shows at least one receiver chip
    // beside the Master chip; an unrouted row highlights the Master chip.
    struct Case
    {
        int receivers;
        bool routed;
        const char* name;
    };
    const char* names[] = { "Bass", "Lead Synth", "Receiver 3", "808 Kick", "Pads" };
    for (const auto& c : { Case { 1, false, "ReceiverChips-1-receiver-unrouted" }, Case { 1, true, "ReceiverChips-1-receiver" },
                           Case { 5, true, "ReceiverChips-5-receivers" } })
    {
        std::vector<std::unique_ptr<FakeReceiver>> running;
        for (int i = 0; i < c.receivers; ++i)
            running.push_back (std::make_unique<FakeReceiver> (names[i]));

        // A result in the window, receiver routing switched on, and routed to the first receiver
        // with a click on its chip.
        ShownEditor shown;
        shown.dropPhrase ("bass2.mid");
        EXPECT_TRUE (shown.generateInProTab ({ "acidbass" }));
        // The switch opens as the last window left it, so it is clicked only while it is off.
        if (! shown.table().isReceiverMode())
            ShownEditor::click (shown.generations().getReceiverToggle());
        ASSERT_TRUE (shown.table().isReceiverMode());
        shown.table().flushPendingRebuild();
        shown.settleRows();
        auto& chips = shown.table().getRow (0)->getReceiverChips();
        for (const auto& chip : chips.getChips())
            if (c.routed && chip.uuid == running.front()->uuid)
                clickAt (chips, chip.bounds.getCentre().toInt());
        shown.table().flushPendingRebuild();
        shown.settleRows();
        auto& shownChips = shown.table().getRow (0)->getReceiverChips();
        ASSERT_EQ ((int) shownChips.getChips().size(), c.receivers + 1) << "the Master chip and one per receiver";
        ASSERT_TRUE (shownChips.isVisible()) << "the row shows its chips";

        juce::Point<int> origin;
        const auto chipImage = chipsCloseUp (shown, shownChips, origin);
        save (chipImage, c.name);

        const auto& first = shownChips.getChips().front().bounds;
        EXPECT_EQ (argbAt (chipImage, origin.x + (int) first.getX() + 2, origin.y + (int) first.getCentreY()),
                   c.routed ? 0xff2a2a2au : 0xffff8c00u)
            << c.name;
    }
}

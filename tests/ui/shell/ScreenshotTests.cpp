#include "../ShownEditor.h"
#include "../UiTestSupport.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/ai/AIPromptTab.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/quick/CreateFromScratchOverlay.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/AlgorithmButton.h"
#include "ui/widgets/AutoRecordToggle.h"
#include "ui/widgets/ChipSelector.h"
#include "ui/widgets/CreateButton.h"
#include "ui/widgets/GenerationCountSelector.h"
#include "ui/widgets/HomeBadge.h"
#include "ui/widgets/OrvantisHelpOverlay.h"
#include "ui/widgets/OrvantisLookAndFeel.h"
#include "ui/widgets/PlayStopButton.h"
#include "ui/widgets/PrimaryButton.h"
#include "ui/widgets/RecordButton.h"
#include "ui/widgets/RecordingInfoLabel.h"
#include "ui/widgets/ToggleSwitch.h"
#include "ui/widgets/WorkflowHelpOverlay.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
juce::File screenshotFolder()
{
    return juce::File (ORVANTIS_SCREENSHOT_DIR);
}

/** Writes the image as `<name>.png` into the screenshot folder. */
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, screenshotFolder().getChildFile (name + ".png"));
}

/** A close-up cut from the shown window: the control where the window shows it, with up to
    `margin` pixels of what surrounds it there. Colours are read at points of the control. */
struct CloseUp
{
    juce::Image image;
    juce::Point<int> controlOrigin;

    juce::Colour at (int x, int y) const { return image.getPixelAt (controlOrigin.x + x, controlOrigin.y + y); }
};

CloseUp closeUp (ShownEditor& shown, juce::Component& control, const juce::String& name, int margin = 8)
{
    auto& window = *shown.editor;
    const auto bounds = window.getLocalArea (&control, control.getLocalBounds());
    const auto area = bounds.expanded (margin).getIntersection (window.getLocalBounds());
    CloseUp shot { window.createComponentSnapshot (area, true, 1.0f), bounds.getPosition() - area.getPosition() };
    save (shot.image, name);
    return shot;
}

/** The pointer moved onto a control and resting at `position`. */
void hover (juce::Component& control, juce::Point<int> position)
{
    control.mouseEnter (mouseAt (control, position, {}));
    control.mouseMove (mouseAt (control, position, {}));
}

void leave (juce::Component& control)
{
    control.mouseExit (mouseAt (control, { -50, -50 }, {}));
}

/** A window height at which the Pro tab's view holds the whole tab, its Generate row included. */
constexpr int tallWindow = 900;

void showTab (ShownEditor& shown, int index)
{
    ShownEditor::click (*shown.master().getTabs().getTabbedButtonBar().getTabButton (index));
    runPendingMessages();
    ASSERT_EQ (shown.master().getTabs().getCurrentTabIndex(), index);
}

juce::Colour at (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

TEST (Screenshots, EditorAtItsDefaultSizeAndCollapsed)
{
    ShownEditor shown;
    auto& editor = *shown.editor;
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));

    const auto fresh = shown.shoot (editor, "Editor-default");
    EXPECT_EQ (fresh.getWidth(), 900);
    EXPECT_EQ (fresh.getHeight(), 600);
    EXPECT_EQ (at (fresh, 451, 300).getARGB(), 0xff3a3a3au) << "separator";
    EXPECT_EQ (at (fresh, 890, 590).getARGB(), 0xff1a1a1au) << "status strip";
    EXPECT_EQ (at (fresh, 600, 300).getARGB(), 0xff1a1a1au) << "the empty generations table";

    // A chord phrase dropped on the roll, two cards of the Pro tab and Generate.
    shown.dropPhrase ("chords1.mid");
    ASSERT_TRUE (shown.generateInProTab ({ "bassfromchord", "acidbass" }));
    shown.settleRows();
    const auto withResults = shown.shoot (editor, "Editor-with-results");
    EXPECT_GT (shown.master().getPianoRoll().getModel().getNotes().size(), 0) << "the roll shows the phrase the results came from";
    EXPECT_EQ (at (withResults, 451, 300).getARGB(), 0xff3a3a3au) << "separator";

    ShownEditor::click (*shown.master().getCollapseArrow());
    ASSERT_TRUE (shown.master().isCollapsed());
    const auto collapsed = shown.shoot (editor, "Editor-collapsed");
    EXPECT_EQ (at (collapsed, 12, 100).getARGB(), 0xff232323u) << "the 24-pixel strip";
    EXPECT_NE (at (collapsed, 12, 290).getARGB(), 0xff232323u) << "the collapse arrow in the strip";
    EXPECT_NE (at (collapsed, 451, 300).getARGB(), 0xff3a3a3au) << "no separator";

    ShownEditor::click (*shown.master().getCollapseArrow());
    ASSERT_FALSE (shown.master().isCollapsed());
    editor.setSize (400, 300);
    const auto smallest = shown.shoot (editor, "Editor-smallest");
    EXPECT_EQ (smallest.getWidth(), 400);
    EXPECT_EQ (smallest.getHeight(), 300);
}

TEST (Screenshots, EditorAtTheHostsScaleTwo)
{
    // The host shows the window at 200 %: every unit is two pixels. It opens at its default size
    // unless the screen it opens on cannot hold that twice over with the host's frame around it,
    // when it opens at what fits. The picture shows the editor alone at the size it opens at,
    // every pixel drawn at the host's scale.
    ShownEditor shown;
    auto& editor = *shown.editor;
    shown.dropPhrase ("chords1.mid");
    ASSERT_TRUE (shown.generateInProTab ({ "bassfromchord", "acidbass" }));
    editor.setScaleFactor (2.0f);
    runPendingMessages();
    shown.settleRows();

    auto width = 900, height = 600;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto physical = display->userArea.toDouble() * display->scale;
        const auto allowance = OrvantisAudioProcessorEditor::hostFrameAllowance;
        width = juce::jmin (width, (int) std::floor (physical.getWidth() / 2.0) - allowance);
        height = juce::jmin (height, (int) std::floor (physical.getHeight() / 2.0) - allowance);
    }
    ASSERT_EQ (editor.getWidth(), width) << "the size the window opens at on this screen";
    ASSERT_EQ (editor.getHeight(), height);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    save (image, "Editor-scale-2");
    EXPECT_EQ (image.getWidth(), 2 * width);
    EXPECT_EQ (image.getHeight(), 2 * height);
    EXPECT_EQ (at (image, 2 * width - 40, 2 * height - 12).getARGB(), 0xff1a1a1au) << "the status strip, twice as high";
    const auto separator = editor.getLeftPanel().getRight() + 1;
    EXPECT_EQ (at (image, 2 * separator, height).getARGB(), 0xff3a3a3au) << "the separator, twice as wide";
}

TEST (Screenshots, EditorWithAPlayingRowACollapsedGroupAndLiveMode)
{
    ShownEditor shown;
    auto& editor = *shown.editor;
    auto& table = shown.table();
    shown.dropPhrase ("chords1.mid");
    ASSERT_TRUE (shown.generateInProTab ({ "bassfromchord", "chordgen", "acidbass" }));
    shown.settleRows();

    // Play on the first row; the host's blocks move the thumbnail's playhead.
    auto& first = *table.getRow (0);
    clickAt (first, first.getPlayArea().getCentre());
    for (int b = 0; b < 60; ++b)
        shown.driver.processBlock();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getThumbnail().playheadProgress > 0.0f; }));
    const auto playing = shown.shoot (editor, "Editor-row-playing-with-thumbnail-playhead");
    EXPECT_TRUE (first.isPlayingHere());
    EXPECT_EQ (at (playing, 451, 300).getARGB(), 0xff3a3a3au) << "separator";

    // Its info box: the row opened with its arrow.
    clickAt (first, first.getExpandArea().getCentre());
    table.flushPendingRebuild();
    shown.settleRows();
    shown.shoot (editor, "Editor-row-info-box-with-parameters");
    EXPECT_GT (table.getRow (0)->infoLines().size(), 4) << "the algorithm's parameters below the notes";
    clickAt (*table.getRow (0), table.getRow (0)->getExpandArea().getCentre());
    table.flushPendingRebuild();

    // Grouped by source, the first group closed with a click on its header.
    ShownEditor::click (shown.generations().getGroupBySourceToggle());
    table.flushPendingRebuild();
    ASSERT_FALSE (table.getGroups().empty());
    const auto header = table.getGroups()[0].headerBounds;
    clickAt (table.getContent(), { header.getX() + 40, header.getCentreY() });
    table.flushPendingRebuild();
    shown.settleRows();
    shown.shoot (editor, "Editor-group-collapsed");
    EXPECT_TRUE (table.isGroupCollapsed (table.getGroups()[0].key));
    ShownEditor::click (shown.generations().getGroupBySourceToggle());
    table.flushPendingRebuild();

    // Live Mode dims Play Selected.
    ShownEditor::click (shown.generations().getLiveModeToggle());
    shown.settleRows();
    shown.shoot (editor, "Editor-live-mode-play-selected-dimmed");
    EXPECT_FLOAT_EQ (shown.generations().getPlaySelectedButton().getAlpha(), 0.4f);
}

TEST (Screenshots, PrimaryButtonStates)
{
    // The Pro tab's Generate with a phrase dropped and a card picked, as the pointer reaches it.
    // The window is tall enough to show the whole tab, Generate included, without scrolling.
    ShownEditor shown (900, tallWindow);
    shown.dropPhrase ("chords1.mid");
    showTab (shown, LeftPanel::proTabIndex);
    auto& pro = *shown.master().getAlgorithmPanel();
    clickAt (*pro.getCard ("bassfromchord"), { 10, 50 });
    auto& button = *pro.getGenerateButton();
    ASSERT_TRUE (button.isEnabled());
    const auto enabled = closeUp (shown, button, "PrimaryButton-enabled");
    hover (button, { 10, 10 });
    const auto hovered = closeUp (shown, button, "PrimaryButton-hovered");
    button.mouseDown (mouseAt (button, { 10, 10 }));
    const auto pressed = closeUp (shown, button, "PrimaryButton-pressed");

    // Released on it: the generation runs and the button waits, greyed, for its results.
    button.mouseUp (mouseAt (button, { 10, 10 }, {}));
    leave (button);
    ASSERT_FALSE (button.isEnabled()) << "while the algorithms run";
    const auto disabled = closeUp (shown, button, "PrimaryButton-disabled");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return button.isEnabled(); }));

    EXPECT_NEAR (enabled.at (6, 18).getBlue(), 0xa2, 8);
    EXPECT_GT (hovered.at (6, 18).getBlue(), enabled.at (6, 18).getBlue());
    EXPECT_LT (pressed.at (6, 18).getBlue(), enabled.at (6, 18).getBlue());
    EXPECT_NEAR (disabled.at (6, 18).getBlue(), 0x32, 8);
    EXPECT_EQ (disabled.at (6, 18).getRed(), disabled.at (6, 18).getBlue()) << "grey";
}

TEST (Screenshots, ToggleSwitchAndChipStates)
{
    // The ChordFit tab's switch for its post-processing cards, flipped with clicks.
    ShownEditor shown;
    showTab (shown, LeftPanel::chordFitTabIndex);
    auto& toggle = shown.master().getChordFitTab()->getAlgoToggle();
    if (toggle.getOn())
        ShownEditor::click (toggle);
    ASSERT_FALSE (toggle.getOn());
    const auto h = toggle.getHeight() / 2;
    EXPECT_EQ (closeUp (shown, toggle, "ToggleSwitch-off").at (toggle.getWidth() - 8, h).getARGB(), 0xff5a5a5au);
    ShownEditor::click (toggle);
    ASSERT_TRUE (toggle.getOn());
    EXPECT_EQ (closeUp (shown, toggle, "ToggleSwitch-on").at (8, h).getARGB(), 0xffff8c00u);

    // The Band tab's chips as it opens, then a longer one picked with a click.
    showTab (shown, LeftPanel::bandTabIndex);
    auto& genres = shown.master().getArrangerPanel()->getGenreChips();
    ASSERT_GE (genres.chips.size(), 2u);
    ShownEditor::click (*genres.chips[0]);
    ASSERT_EQ (genres.getSelectedIndex(), 0);
    EXPECT_EQ (closeUp (shown, *genres.chips[0], "ChipSelector-chip-selected").at (4, 4).getARGB(), 0xffff8c00u);
    EXPECT_EQ (closeUp (shown, *genres.chips[1], "ChipSelector-chip-unselected").at (6, 6).getARGB(), 0xff2a2a2au);
    closeUp (shown, genres, "ChipSelector-first-selected");
    size_t longest = 0;
    for (size_t i = 0; i < genres.chips.size(); ++i)
        if (genres.chips[i]->text.length() > genres.chips[longest]->text.length())
            longest = i;
    ShownEditor::click (*genres.chips[longest]);
    closeUp (shown, genres, "ChipSelector-long-text-selected");

    // The count chips of "Create from scratch" are the blue ones.
    ShownEditor::click (shown.master().getCreateButton());
    runPendingMessages();
    auto* overlay = shown.master().getCreateOverlay();
    ASSERT_NE (overlay, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return overlay->isSettled(); }));
    auto& count = overlay->getChordControls().count;
    ShownEditor::click (*count.chips[0]);
    const auto blue = closeUp (shown, count, "ChipSelector-blue-selected");
    EXPECT_EQ (blue.at (count.chips[0]->getX() + 4, count.chips[0]->getY() + 4).getARGB(), 0xff3d85c6u);
}

TEST (Screenshots, AlgorithmCardStates)
{
    ShownEditor shown (900, tallWindow);
    shown.dropPhrase ("chords1.mid");
    showTab (shown, LeftPanel::proTabIndex);
    auto& pro = *shown.master().getAlgorithmPanel();
    auto& card = *pro.getCard ("bassfromchord");
    const auto idle = closeUp (shown, card, "AlgorithmButton-idle");
    const auto middle = card.getLocalBounds().getCentre();
    hover (card, middle);
    closeUp (shown, card, "AlgorithmButton-hovered");
    hover (card, card.getSettingsHotSpot().getCentre());
    closeUp (shown, card, "AlgorithmButton-settings-hovered");
    leave (card);
    clickAt (card, middle);
    ASSERT_TRUE (card.isSelected);
    const auto selected = closeUp (shown, card, "AlgorithmButton-selected").at (14, 20);
    EXPECT_EQ (idle.at (14, 20).getARGB(), 0xff2a2a2au) << "the idle card's face";
    EXPECT_GT (selected.getRed(), selected.getBlue() + 0x10) << "the picked card's face warms to orange";
    closeUp (shown, card, "AlgorithmButton-with-icon-selected");
    clickAt (card, card.getSettingsHotSpot().getCentre());
    runPendingMessages();
    ASSERT_TRUE (card.isEditing) << "its settings open from the spot in its corner";
    closeUp (shown, card, "AlgorithmButton-editing");
}

TEST (Screenshots, CountSelector)
{
    ShownEditor shown (900, tallWindow);
    showTab (shown, LeftPanel::proTabIndex);
    auto& selector = shown.master().getAlgorithmPanel()->getCountSelector();
    ShownEditor::click (*selector.chips[2]);
    const auto image = closeUp (shown, selector, "GenerationCountSelector-3-selected");
    const auto& third = *selector.chips[2];
    const auto& first = *selector.chips[0];
    EXPECT_EQ (image.at (third.getX() + 4, third.getY() + 4).getARGB(), 0xff3d85c6u);
    EXPECT_EQ (image.at (first.getX() + 4, first.getY() + 4).getARGB(), 0xff2a2a2au);
}

TEST (Screenshots, MasterTransportControls)
{
    ShownEditor shown;
    auto& master = shown.master();

    // REC as the window opens, under the pointer, then clicked: it pulses while it records.
    auto& record = master.getRecordButton();
    closeUp (shown, record, "RecordButton-idle");
    hover (record, record.getLocalBounds().getCentre());
    closeUp (shown, record, "RecordButton-hovered");
    leave (record);
    ShownEditor::click (record);
    ASSERT_TRUE (record.isRecording);
    while (record.pulsePhase < 0.6f)
        record.timerCallback();
    const auto recording = closeUp (shown, record, "RecordButton-recording");
    EXPECT_GT (recording.at (record.getWidth() / 2, 12).getRed(), 0xc0);
    EXPECT_LT (recording.at (record.getWidth() / 2, 12).getGreen(), 0x40);
    ShownEditor::click (record);
    ASSERT_FALSE (record.isRecording);
    runPendingMessages();

    // A phrase dropped gives Play something to play; a click on it plays the take.
    shown.dropPhrase ("chords1.mid");
    auto& play = master.getPlayStopButton();
    const auto c = play.getLocalBounds().getCentre();
    const auto stopped = closeUp (shown, play, "PlayStopButton-stopped");
    EXPECT_EQ (stopped.at (c.x + 2, c.y).getARGB(), 0xffffffffu) << "play triangle";
    ShownEditor::click (play);
    for (int b = 0; b < 4; ++b)
        shown.driver.processBlock();
    runPendingMessages();
    while (play.pulsePhase < 0.5f)
        play.timerCallback();
    const auto playing = closeUp (shown, play, "PlayStopButton-playing");
    EXPECT_EQ (playing.at (c.x, c.y).getARGB(), 0xffffffffu) << "stop square";
    ShownEditor::click (play);
    runPendingMessages();

    // The dropped take's length, as the label under the transport shows it.
    closeUp (shown, master.getRecordingInfoLabel(), "RecordingInfoLabel-stored");

    // The switch opens as the last session left it; a click turns it off, the next one on.
    auto& autoRecord = master.getAutoRecordToggle();
    if (autoRecord.isOn)
        ShownEditor::click (autoRecord);
    ASSERT_FALSE (autoRecord.isOn);
    closeUp (shown, autoRecord, "AutoRecordToggle-off");
    ShownEditor::click (autoRecord);
    ASSERT_TRUE (autoRecord.isOn);
    EXPECT_EQ (closeUp (shown, autoRecord, "AutoRecordToggle-on").at (9, autoRecord.getHeight() / 2).getARGB(), 0xffff8c00u);

    // "+ Master" on the right panel lights the house in the master's corner.
    HomeBadge* badge = nullptr;
    for (auto* child : master.getChildren())
        if (auto* house = dynamic_cast<HomeBadge*> (child))
            badge = house;
    ASSERT_NE (badge, nullptr);
    badge->timerCallback();
    closeUp (shown, *badge, "HomeBadge-unlit");
    ShownEditor::click (shown.generations().getPlayBothToggle());
    ASSERT_TRUE (shown.processor.isPlayBothEnabled());
    badge->timerCallback();
    const auto lit = closeUp (shown, *badge, "HomeBadge-lit");
    EXPECT_GT (lit.at (12, 20).getRed(), 0x80);

    // "Create from scratch" opens its overlay, and the button pulses while it is open.
    auto& create = master.getCreateButton();
    closeUp (shown, create, "CreateButton-idle");
    ShownEditor::click (create);
    runPendingMessages();
    ASSERT_TRUE (create.isActive);
    while (create.pulsePhase < 0.5f)
        create.timerCallback();
    closeUp (shown, create, "CreateButton-active");
}

TEST (Screenshots, HelpOverlays)
{
    // At the default size the AI tab is too low for the callout below its "?": it covers the tab
    // without a pointer. A tall window leaves room for it below, with the pointer.
    for (const auto height : { 600, 1200 })
    {
        ShownEditor tall (900, height);
        ShownEditor::click (*tall.master().getTabs().getTabbedButtonBar().getTabButton (LeftPanel::aiTabIndex));
        runPendingMessages();
        ASSERT_EQ (tall.master().getTabs().getCurrentTabIndex(), (int) LeftPanel::aiTabIndex);
        auto& aiTab = tall.master().getAITab();
        auto& help = aiTab.getHelpButton();
        ShownEditor::click (help);
        auto& callout = aiTab.getHelpOverlay();
        ASSERT_EQ (callout.getParentComponent(), &aiTab) << "the AI tab's \"?\" opens its help";
        const auto image =
            tall.shoot (*tall.editor, height == 600 ? "OrvantisHelpOverlay-over-the-ai-tab" : "OrvantisHelpOverlay-below-target");
        const auto box = tall.editor->getLocalArea (&callout, callout.calloutBounds);
        EXPECT_EQ (at (image, box.getRight() - 30, box.getY() + 70).getARGB(), 0xff242424u) << "box";
        if (height == 1200)
        {
            // The pointer stands under the button, kept 20 pixels inside the box's corners.
            const auto t = tall.editor->getLocalArea (&help, help.getLocalBounds());
            const auto x = juce::jlimit (box.getX() + 20, box.getRight() - 20, t.getCentreX());
            EXPECT_EQ (at (image, x, t.getBottom() + 7).getARGB(), 0xffff8c00u) << "pointer";
        }
    }

    ShownEditor shown;
    auto& editor = *shown.editor;
    // The master's "?" opens the map of the workflow over the window.
    ShownEditor::click (shown.master().getHelpButton());
    runPendingMessages();
    ASSERT_NE (shown.master().getWorkflowHelpOverlay(), nullptr);
    shown.shoot (editor, "WorkflowHelpOverlay-default");
    EXPECT_EQ (shown.master().getWorkflowHelpOverlay()->getParentComponent(), &editor);
}

TEST (Screenshots, ThemedStandardWidgets)
{
    // JUCE's own controls in the window's theme, where the window shows them: the tab bar with
    // the Pro tab picked, the header's buttons beside it, and the Pro tab's cards below.
    ShownEditor shown;
    showTab (shown, LeftPanel::proTabIndex);
    auto& master = shown.master();
    auto& bar = master.getTabs().getTabbedButtonBar();
    auto& window = *shown.editor;
    const auto area = window.getLocalArea (&master, master.getLocalBounds())
                          .withTop (0)
                          .withBottom (window.getLocalArea (&bar, bar.getLocalBounds()).getBottom() + 120);
    const auto image = window.createComponentSnapshot (area, true, 1.0f);
    save (image, "OrvantisLookAndFeel-widgets");
    const auto pro =
        window.getLocalArea (bar.getTabButton (LeftPanel::proTabIndex), bar.getTabButton (LeftPanel::proTabIndex)->getLocalBounds());
    EXPECT_EQ (at (image, pro.getX() - area.getX(), pro.getCentreY() - area.getY()).getARGB(), 0xffff8c00u) << "the picked tab's outline";
    auto* theme = dynamic_cast<OrvantisLookAndFeel*> (&window.getLookAndFeel());
    ASSERT_NE (theme, nullptr) << "the window installs its theme";

    EXPECT_EQ (theme->getTabButtonBestWidth (*bar.getTabButton (0), bar.getThickness()), bar.getWidth() / 5) << "five tabs share the bar";
}

TEST (Screenshots, EmbeddedIcons)
{
    constexpr int cell = 72;
    juce::Image sheet (juce::Image::ARGB, 10 * cell, 3 * cell, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff232323));
    for (int i = 0; i < 30; ++i)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        const auto icon = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (icon.isValid()) << BinaryData::namedResourceList[i];
        g.drawImage (icon, juce::Rectangle<float> ((float) (i % 10 * cell + 4), (float) (i / 10 * cell + 4), cell - 8.0f, cell - 8.0f),
                     juce::RectanglePlacement::centred);
    }
    save (sheet, "BinaryData-icons");
}

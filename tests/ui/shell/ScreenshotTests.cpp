#include "../ShownEditor.h"
#include "../UiTestSupport.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/ai/AIPromptTab.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/AlgorithmButton.h"
#include "ui/widgets/AutoRecordToggle.h"
#include "ui/widgets/ChipSelector.h"
#include "ui/widgets/CreateButton.h"
#include "ui/widgets/GenerationCountSelector.h"
#include "ui/widgets/HomeBadge.h"
#include "ui/widgets/OrvantisHelpOverlay.h"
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

/** The window's background around a control, so a picture shows it as a user sees it. The
    control goes back to where it was (a chip into its selector) when the picture is taken. */
class Backdrop : public juce::Component
{
public:
    Backdrop (juce::Component& control, int margin)
        : content (control),
          formerParent (control.getParentComponent()),
          formerBounds (control.getBounds()),
          formerIndex (formerParent != nullptr ? formerParent->getIndexOfChildComponent (&control) : -1)
    {
        addAndMakeVisible (content);
        setSize (control.getWidth() + 2 * margin, control.getHeight() + 2 * margin);
        content.setTopLeftPosition (margin, margin);
    }

    ~Backdrop() override
    {
        removeChildComponent (&content);
        if (formerParent != nullptr)
            formerParent->addChildComponent (content, formerIndex);
        content.setBounds (formerBounds);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff232323)); }

private:
    juce::Component& content;
    juce::Component* formerParent;
    juce::Rectangle<int> formerBounds;
    int formerIndex;
};

/** Renders `control` on the window's background into `<name>.png`; the image at the control's
    own size comes back for assertions. */
juce::Image shoot (juce::Component& control, const juce::String& name, int margin = 8)
{
    Backdrop backdrop (control, margin);
    save (render (backdrop), name);
    return render (control);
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
    // unless the screen it opens on cannot hold that twice over, when it opens at what fits.
    // An in-process snapshot needs no room on the screen for a title bar, so the picture shows
    // the window at the size it opens at, every pixel drawn at the host's scale.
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
        width = juce::jmin (width, (int) std::floor (physical.getWidth() / 2.0));
        height = juce::jmin (height, (int) std::floor (physical.getHeight() / 2.0));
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
    PrimaryButton button ("Generate");
    button.setSize (160, 36);
    const auto enabled = shoot (button, "PrimaryButton-enabled");
    button.mouseEnter (mouseAt (button, { 10, 10 }));
    const auto hovered = shoot (button, "PrimaryButton-hovered");
    button.mouseDown (mouseAt (button, { 10, 10 }));
    const auto pressed = shoot (button, "PrimaryButton-pressed");
    button.mouseUp (mouseAt (button, { 500, 10 }, {}));
    button.setEnabled (false);
    const auto disabled = shoot (button, "PrimaryButton-disabled");

    EXPECT_NEAR (at (enabled, 6, 18).getBlue(), 0xa2, 8);
    EXPECT_GT (at (hovered, 6, 18).getBlue(), at (enabled, 6, 18).getBlue());
    EXPECT_LT (at (pressed, 6, 18).getBlue(), at (enabled, 6, 18).getBlue());
    EXPECT_NEAR (at (disabled, 6, 18).getBlue(), 0x32, 8);
    EXPECT_EQ (at (disabled, 6, 18).getRed(), at (disabled, 6, 18).getBlue()) << "grey";
}

TEST (Screenshots, ToggleSwitchAndChipStates)
{
    ToggleSwitch toggle;
    toggle.setSize (44, 22);
    EXPECT_EQ (at (shoot (toggle, "ToggleSwitch-off"), 34, 11).getARGB(), 0xff5a5a5au);
    toggle.setOn (true);
    EXPECT_EQ (at (shoot (toggle, "ToggleSwitch-on"), 10, 11).getARGB(), 0xffff8c00u);

    ChipSelector chips ({ "1", "2", "3", "4", "Melody", "Chords" }, 0, 52);
    chips.setSize (6 * 54, 26);
    EXPECT_EQ (at (shoot (*chips.chips[0], "ChipSelector-chip-selected"), 4, 4).getARGB(), 0xffff8c00u);
    EXPECT_EQ (at (shoot (*chips.chips[1], "ChipSelector-chip-unselected"), 6, 6).getARGB(), 0xff2a2a2au);
    shoot (chips, "ChipSelector-first-selected");
    chips.setSelectedIndex (4);
    shoot (chips, "ChipSelector-long-text-selected");
    chips.setSelectedColour (juce::Colour (0xff3d85c6));
    EXPECT_EQ (at (shoot (chips, "ChipSelector-blue-selected"), 4 * 54 + 4, 4).getARGB(), 0xff3d85c6u);
}

TEST (Screenshots, AlgorithmCardStates)
{
    AlgorithmButton card ("bassfromchord", "Bass from Chords", "Bass from chords", "", "B", juce::Colour (0xff4a9eff));
    card.setSize (96, 96);
    card.onSettingsClicked = [] {};
    EXPECT_EQ (at (shoot (card, "AlgorithmButton-idle"), 20, 40).getARGB(), 0xff4a9effu);
    card.mouseEnter (mouseAt (card, { 40, 40 }));
    shoot (card, "AlgorithmButton-hovered");
    card.mouseMove (mouseAt (card, { 80, 14 }));
    shoot (card, "AlgorithmButton-settings-hovered");
    card.mouseExit (mouseAt (card, { 200, 200 }));
    card.setSelected (true);
    EXPECT_EQ (at (shoot (card, "AlgorithmButton-selected"), 6, 88).getARGB(), 0xff3d3d3du);
    card.setEditing (true);
    shoot (card, "AlgorithmButton-editing");

    int size = 0;
    const auto* data = BinaryData::getNamedResource ("icon_chord2bass_png", size);
    card.image = juce::ImageCache::getFromMemory (data, size);
    card.setEditing (false);
    shoot (card, "AlgorithmButton-with-icon-selected");
    card.setEnabled (false);
    card.mouseDown (mouseAt (card, { 40, 40 }));
    EXPECT_TRUE (card.isSelected) << "a disabled card keeps its state";
}

TEST (Screenshots, CountSelector)
{
    GenerationCountSelector selector;
    selector.setSize (110, 66);
    selector.setSelectedCount (3);
    const auto image = shoot (selector, "GenerationCountSelector-3-selected");
    EXPECT_EQ (at (image, 52 + 4, 14 + 4).getARGB(), 0xff3d85c6u);
    EXPECT_EQ (at (image, 4, 14 + 4).getARGB(), 0xff2a2a2au);
}

TEST (Screenshots, MasterTransportControls)
{
    RecordButton record;
    shoot (record, "RecordButton-idle");
    record.mouseEnter (mouseAt (record, { 30, 30 }));
    shoot (record, "RecordButton-hovered");
    record.mouseExit (mouseAt (record, { 300, 30 }));
    record.isRecording = true;
    record.pulsePhase = 0.6f;
    const auto recording = shoot (record, "RecordButton-recording");
    EXPECT_GT (at (recording, 30, 12).getRed(), 0xc0);
    EXPECT_LT (at (recording, 30, 12).getGreen(), 0x40);

    PlayStopButton play;
    const auto stopped = shoot (play, "PlayStopButton-stopped");
    EXPECT_EQ (at (stopped, 32, 30).getARGB(), 0xffffffffu) << "play triangle";
    play.setPlayingLook (true);
    play.pulsePhase = 0.5f;
    const auto playing = shoot (play, "PlayStopButton-playing");
    EXPECT_EQ (at (playing, 30, 30).getARGB(), 0xffffffffu) << "stop square";

    CreateButton create;
    shoot (create, "CreateButton-idle");
    create.isActive = true;
    create.pulsePhase = 0.5f;
    shoot (create, "CreateButton-active");

    AutoRecordToggle autoRecord;
    autoRecord.setSize (36, 18);
    shoot (autoRecord, "AutoRecordToggle-off");
    autoRecord.isOn = true;
    EXPECT_EQ (at (shoot (autoRecord, "AutoRecordToggle-on"), 9, 9).getARGB(), 0xffff8c00u);

    HomeBadge badge;
    badge.setSize (24, 24);
    shoot (badge, "HomeBadge-unlit");
    badge.isLitPredicate = [] { return true; };
    const auto lit = shoot (badge, "HomeBadge-lit");
    EXPECT_GT (at (lit, 12, 20).getRed(), 0x80);

    OrvantisAudioProcessor processor;
    RecordingInfoLabel info (processor);
    info.setSize (260, 16);
    info.durationMs = 8000.0;
    info.loopDurationMs = 4000.0;
    shoot (info, "RecordingInfoLabel-stored");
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
    OrvantisLookAndFeel theme;
    juce::Component sheet;
    sheet.setLookAndFeel (&theme);
    sheet.setSize (420, 300);

    juce::TextButton normal ("Button"), toggled ("Toggled"), disabled ("Disabled");
    toggled.setToggleState (true, juce::dontSendNotification);
    disabled.setEnabled (false);
    juce::ToggleButton tick ("Tick box");
    tick.setToggleState (true, juce::dontSendNotification);
    juce::ComboBox combo;
    combo.addItem ("House", 1);
    combo.setSelectedId (1);
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
        rotary (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    linear.setValue (6.0);
    rotary.setValue (3.0);
    juce::TextEditor text;
    text.setText ("Text editor");
    juce::TabbedButtonBar tabs (juce::TabbedButtonBar::TabsAtTop);
    for (auto name : { "Easy", "Pro", "AI", "ChordFit", "Band" })
        tabs.addTab (name, juce::Colours::black, -1);
    tabs.setCurrentTabIndex (1);

    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] {
        { &normal, { 10, 10, 120, 28 } }, { &toggled, { 140, 10, 120, 28 } }, { &disabled, { 270, 10, 120, 28 } },
        { &tick, { 10, 50, 120, 24 } },   { &combo, { 140, 50, 140, 24 } },   { &text, { 290, 50, 120, 24 } },
        { &linear, { 10, 90, 200, 30 } }, { &rotary, { 230, 84, 80, 80 } },   { &tabs, { 10, 180, 400, 30 } },
    };
    for (const auto& [component, bounds] : placed)
    {
        sheet.addAndMakeVisible (component);
        component->setBounds (bounds);
    }

    Backdrop backdrop (sheet, 0);
    const auto image = render (backdrop);
    save (image, "OrvantisLookAndFeel-widgets");
    EXPECT_EQ (at (image, 145, 24).getARGB(), 0xffff8c00u) << "toggled button face";
    EXPECT_EQ (theme.getTabButtonBestWidth (*tabs.getTabButton (0), 30), 80);

    sheet.setLookAndFeel (nullptr);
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

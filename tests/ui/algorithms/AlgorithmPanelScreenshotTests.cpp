// The Pro tab as the real window shows it, at the size the window gives it, each state reached
// through a user's clicks, as PNGs under build/<dir>/screenshots/.

#include "helpers/TestHome.h"
#include "ui/ShownEditor.h"
#include "ui/UiTestSupport.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/generations/GenerationsTable.h"
#include "ui/master/LeftPanel.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/GenerationCountSelector.h"
#include "ui/widgets/NoteRangeOverlay.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
bool isOrange (juce::Colour colour)
{
    return colour.getRed() > 200 && colour.getGreen() > 100 && colour.getGreen() < 170 && colour.getBlue() < 60;
}

/** A point on a card's left border, in panel coordinates. */
juce::Point<int> borderOf (AlgorithmPanel& panel, const juce::String& cardId)
{
    auto* card = panel.getCard (cardId);
    return panel.getLocalPoint (card, juce::Point<int> (1, card->getHeight() / 2));
}

struct CardShot
{
    const char* id;
    const char* name;
};

const CardShot cardShots[] {
    { "chordmelodyshuffle", "shuffle" },   { "melodyvariationmarkov", "markov" },
    { "melodyvariationy", "variation-y" }, { "acidbass", "acid" },
    { "chord2melody", "chord2melody" },    { "chordgen", "chords" },
    { "bassfromchord", "bass" },           { "motifextractor", "motif" },
    { "shrinkexpand", "time-stretch" },
};

/** The window at its default size with the Pro tab opened by a click on its tab. */
/** The window with the Pro tab opened by a click on its tab. At its default 900 x 600 the
    tab's view shows the top 213 of the tab's 402 rows (the rest scrolls into view); reopened at
    900 x 900, the size the user left it at, the view holds the whole tab. */
struct ShownProTab
{
    explicit ShownProTab (int windowHeight = 600) : lastSize (windowHeight), shown (900, windowHeight)
    {
        auto& bar = shown.master().getTabs().getTabbedButtonBar();
        ShownEditor::click (*bar.getTabButton (LeftPanel::proTabIndex));
        EXPECT_EQ (shown.master().getTabs().getCurrentTabIndex(), (int) LeftPanel::proTabIndex);
        EXPECT_TRUE (panel.isVisible());
    }

    void clickCard (const juce::String& cardId)
    {
        auto* card = panel.getCard (cardId);
        ASSERT_NE (card, nullptr) << cardId;
        clickAt (*card, { 10, 50 });
    }

    /** The tab's view as the window shows it now, written as `<name>.png`; the image's top left
        is the tab's, so a point of the tab is the same point of the image. */
    juce::Image shoot (const juce::String& name)
    {
        auto* view = panel.findParentComponentOfClass<juce::Viewport>();
        EXPECT_NE (view, nullptr);
        if (view == nullptr)
            return {};
        EXPECT_EQ (view->getViewPosition(), juce::Point<int>());
        EXPECT_GE (view->getViewHeight(), panel.getHeight()) << "the window shows the whole tab";
        const auto area = shown.editor->getLocalArea (view, view->getLocalBounds());
        auto image = shown.editor->createComponentSnapshot (area, true, 1.0f);
        writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
        return image;
    }

    /** The window size the last session left in the settings, where the window opens. */
    struct LastSize
    {
        explicit LastSize (int height)
        {
            setSetting ("ui", "windowWidth", 900);
            setSetting ("ui", "windowHeight", height);
        }
    } lastSize;
    ShownEditor shown;
    AlgorithmPanel& panel = *shown.master().getAlgorithmPanel();
};

/** A window tall enough that the tab's view holds the whole tab. */
constexpr int tallWindow = 900;

/** The picker's colours where they hold no text: the dimmed window around it, its panel, the
    low handle and the strip inside and outside the range. */
void expectPickerColours (const juce::Image& image, const NoteRangeOverlay& overlay)
{
    const auto panel = overlay.getPanelBounds();

    // The backdrop dims the window evenly.
    const auto dimmed = image.getPixelAt (panel.getRight() + 20, panel.getBottom() - 10);
    EXPECT_LT (dimmed.getRed(), 0x18);
    EXPECT_EQ (dimmed.getRed(), dimmed.getBlue());

    EXPECT_EQ (image.getPixelAt (panel.getX() + 30, panel.getY() + 200), juce::Colour (0xff242424));
    EXPECT_EQ (image.getPixelAt (panel.getX() + 140, (int) overlay.noteToY (overlay.getLowNote())), juce::Colour (0xffff8c00));

    // Inside the range the strip is blue, outside it the dark strip.
    const auto inside = image.getPixelAt (panel.getX() + 140,
                                          (int) ((overlay.noteToY (overlay.getLowNote()) + overlay.noteToY (overlay.getHighNote())) / 2));
    EXPECT_GT (inside.getBlue(), 0xb0);
    EXPECT_LT (inside.getRed(), 0x60);
}

/** The size the window 900 wide gives the Pro tab (its height is fixed). */
constexpr int tabWidth = 392, tabHeight = 402;
} // namespace

TEST (AlgorithmPanelScreenshots, NoCardSelected)
{
    ShownProTab tab (tallWindow);
    const auto image = tab.shoot ("AlgorithmPanel-no-card");

    EXPECT_EQ (image.getWidth(), tabWidth);
    EXPECT_EQ (tab.panel.getHeight(), tabHeight);
    EXPECT_GE (image.getHeight(), tabHeight);
    // The empty section shows the panel's own background.
    EXPECT_EQ (argbAt (image, 300, 260), 0xff232323u);
    EXPECT_FALSE (isOrange (image.getPixelAt (borderOf (tab.panel, "acidbass").x, borderOf (tab.panel, "acidbass").y)));
}

TEST (AlgorithmPanelScreenshots, EachCardSelectedWithItsEditors)
{
    for (const auto& shot : cardShots)
    {
        ShownProTab tab (tallWindow);
        tab.clickCard (shot.id);
        ASSERT_EQ (tab.panel.getEditingAlgorithmId(), shot.id);

        const auto image = tab.shoot (juce::String ("AlgorithmPanel-") + shot.name + "-card-selected");
        EXPECT_EQ (image.getWidth(), tabWidth);
        const auto border = borderOf (tab.panel, shot.id);
        EXPECT_TRUE (isOrange (image.getPixelAt (border.x, border.y))) << shot.id;

        // A Vary switch that starts on is drawn orange at its left end.
        for (const auto& row : tab.panel.getRows (shot.id))
        {
            if (row->varySwitch == nullptr || ! row->varySwitch->getOn())
                continue;
            const auto at = tab.panel.getLocalPoint (row->varySwitch.get(), juce::Point<int> (8, 12));
            EXPECT_TRUE (isOrange (image.getPixelAt (at.x, at.y))) << shot.id << " " << row->spec.label;
        }

        // The card is switched off again, as a second click does, so the next opening starts clean.
        tab.clickCard (shot.id);
    }
}

TEST (AlgorithmPanelScreenshots, TheCountSelectorAtOneAndEight)
{
    for (auto count : { 1, 8 })
    {
        ShownProTab tab (tallWindow);
        tab.clickCard ("acidbass");
        clickAt (*tab.panel.getCountSelector().chips[(size_t) count - 1], { 5, 5 });
        ASSERT_EQ (tab.panel.getCountSelector().getSelectedCount(), count);

        const auto image = tab.shoot ("AlgorithmPanel-count-" + juce::String (count));
        auto& chip = *tab.panel.getCountSelector().chips[(size_t) count - 1];
        const auto at = tab.panel.getLocalPoint (&chip, juce::Point<int> (3, 12));
        EXPECT_EQ (image.getPixelAt (at.x, at.y).getARGB(), 0xff3d85c6u) << count;
        tab.clickCard ("acidbass");
    }
}

TEST (AlgorithmPanelScreenshots, ARunningRequest)
{
    // A chord phrase dropped on the roll, two cards and a click on Generate: the real algorithms
    // run, and their results reach the window only through its message loop, so the tab shows
    // the running request until the loop runs again.
    ShownProTab tab (tallWindow);
    tab.shown.dropPhrase ("chords1.mid");
    juce::StringArray alerts;
    tab.panel.getGenerateController().setAlertPresenter ([&alerts] (const juce::String& title, const juce::String&)
                                                         { alerts.add (title); });

    tab.clickCard ("bassfromchord");
    tab.clickCard ("acidbass");
    auto& generate = *tab.panel.getGenerateButton();
    ShownEditor::click (generate);
    ASSERT_EQ (generate.getText(), "Generating...");

    const auto image = tab.shoot ("AlgorithmPanel-request-running");
    EXPECT_FALSE (generate.isEnabled());
    EXPECT_EQ (image.getWidth(), tabWidth);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return generate.isEnabled(); }));
    EXPECT_TRUE (generate.isEnabled());
    EXPECT_TRUE (alerts.isEmpty()) << alerts.joinIntoString ("; ");
    EXPECT_GT (tab.shown.processor.getGenerationManager().getGenerations().size(), 0);
    tab.clickCard ("bassfromchord");
    tab.clickCard ("acidbass");
}

TEST (AlgorithmPanelScreenshots, TheNoteRangePickerOverTheWindow)
{
    // The chord-to-melody card opened, and a click on its note-range button.
    ShownProTab tab;
    tab.clickCard ("chord2melody");
    ASSERT_EQ (tab.panel.getEditingAlgorithmId(), "chord2melody");
    auto& range = *tab.panel.getRows ("chord2melody").back()->rangeButton;
    ShownEditor::click (range);
    runMessageLoopUntil ([&] { return tab.panel.getNoteRangeOverlay() != nullptr; });
    ASSERT_NE (tab.panel.getNoteRangeOverlay(), nullptr);

    auto& window = *tab.shown.editor;
    const auto image = tab.shown.shoot (window, "AlgorithmPanel-note-range-picker");
    EXPECT_EQ (image.getWidth(), 900);
    EXPECT_EQ (tab.panel.getNoteRangeOverlay()->getBounds(), window.getLocalBounds());
    tab.clickCard ("chord2melody");
}

TEST (AlgorithmPanelScreenshots, TheProTabInTheEditor)
{
    ShownProTab tab;
    auto& master = tab.shown.master();
    tab.clickCard ("acidbass");
    tab.clickCard ("chordgen");

    tab.shown.shoot (*tab.shown.editor, "Editor-pro-tab-two-cards");
    EXPECT_TRUE (tab.panel.isVisible());
    EXPECT_EQ (master.getTabs().getCurrentTabIndex(), (int) LeftPanel::proTabIndex);
    EXPECT_EQ (tab.panel.getHeight(), 402);
    EXPECT_EQ (tab.panel.getGenerateButton()->getText(), "Generate (2)");
}

TEST (AlgorithmPanelScreenshots, TheNoteRangePickersPresetsAndADraggedRange)
{
    // The picker the window shows (the chord-to-melody card's note range): a click on Full, a
    // click on Mid, then the low handle dragged down to E1, which leaves every preset unlit.
    ShownProTab tab;
    tab.clickCard ("chord2melody");
    ShownEditor::click (*tab.panel.getRows ("chord2melody").back()->rangeButton);
    runMessageLoopUntil ([&] { return tab.panel.getNoteRangeOverlay() != nullptr; });
    auto* overlay = tab.panel.getNoteRangeOverlay();
    ASSERT_NE (overlay, nullptr);
    auto& window = *tab.shown.editor;

    ShownEditor::click (overlay->getPresetButton (3));
    const auto full = tab.shown.shoot (window, "NoteRangeOverlay-full-preset");
    EXPECT_EQ (full.getWidth(), 900);
    EXPECT_EQ (overlay->getPresetIndex(), 3);
    expectPickerColours (full, *overlay);

    ShownEditor::click (overlay->getPresetButton (1));
    const auto mid = tab.shown.shoot (window, "NoteRangeOverlay-mid-preset");
    EXPECT_EQ (overlay->getPresetIndex(), 1);
    EXPECT_TRUE (overlay->getPresetButton (1).getToggleState());
    expectPickerColours (mid, *overlay);

    const auto x = overlay->getPanelBounds().getX() + 140;
    const juce::Point<int> from (x, (int) overlay->noteToY (overlay->getLowNote())), to (x, (int) overlay->noteToY (40));
    overlay->mouseDown (mouseAt (*overlay, from));
    overlay->mouseDrag (mouseAt (*overlay, to));
    overlay->mouseUp (mouseAt (*overlay, to, {}));
    ASSERT_EQ (overlay->getLowNote(), 40);
    const auto custom = tab.shown.shoot (window, "NoteRangeOverlay-custom-range");
    expectPickerColours (custom, *overlay);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (overlay->getPresetButton (i).getToggleState()) << i;
}

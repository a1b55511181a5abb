// The Easy tab's states as PNGs under build/<dir>/screenshots/, as the editor's window shows
// them: the window's theme, the size its viewport gives the tab, each state reached by the clicks
// a user makes on a phrase the host played in. At its default 900 x 600 the window's view shows
// the top 213 of the tab's 300 rows; the tab's own pictures come from the window enlarged to
// 900 x 900, where the view holds the whole tab.

#include "EasyTabMainLoop.h"
#include "helpers/TestHome.h"
#include "ui/ShownEditor.h"
#include "ui/UiTestSupport.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
constexpr juce::uint32 tabBackground = 0xff242424;

juce::Image shoot (juce::Component& component, const juce::String& name)
{
    auto image = render (component);
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
    return image;
}

/** The window at its default 900 x 600 (it reopens at the size the last one was left at). */
void atDefaultSize (EasyTabMainLoop& loop)
{
    loop.editor->setSize (900, 600);
}

/** The window from its default size made 900 x 900, as a user drags its corner, so the tab's
    view holds the whole tab. */
void enlarge (EasyTabMainLoop& loop)
{
    atDefaultSize (loop);
    loop.editor->setSize (900, 900);
}

/** The tab's view as the window shows it now; the image's top left is the tab's. */
juce::Image shootTab (EasyTabMainLoop& loop, const juce::String& name)
{
    auto* view = loop.easy().findParentComponentOfClass<juce::Viewport>();
    EXPECT_NE (view, nullptr);
    if (view == nullptr)
        return {};
    EXPECT_EQ (view->getViewPosition(), juce::Point<int>());
    EXPECT_GE (view->getViewHeight(), loop.easy().getHeight()) << "the window shows the whole tab";
    auto& editor = *loop.editor;
    auto image = editor.createComponentSnapshot (editor.getLocalArea (view, view->getLocalBounds()), true, 1.0f);
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
    return image;
}

bool isAccent (juce::Colour colour)
{
    return colour.getRed() > 200 && colour.getGreen() > 100 && colour.getGreen() < 170 && colour.getBlue() < 60;
}

/** A point of a component's face near its left edge, in the tab's coordinates (no text there). */
juce::Point<int> faceOf (QuickshotPanel& tab, juce::Component& component)
{
    return tab.getLocalPoint (&component, juce::Point<int> (4, component.getHeight() / 2));
}

/** What the window gives the tab: its viewport's width (a scroll bar may cover its right edge)
    and the viewport's height, but at least the tab's minimum of 300. */
void expectWindowSize (EasyTabMainLoop& loop, const juce::Image& image)
{
    auto* viewport = loop.easy().findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);
    EXPECT_GT (viewport->getWidth(), 300);
    EXPECT_EQ (image.getWidth(), loop.easy().getWidth());
    EXPECT_LE (image.getWidth(), viewport->getWidth());
    EXPECT_GE (image.getWidth(), viewport->getMaximumVisibleWidth());
    EXPECT_EQ (image.getHeight(), std::max (viewport->getHeight(), 300));
}

/** The lit action is drawn in the accent colour, the others are not. */
void expectLitAction (QuickshotPanel& tab, const juce::Image& image, int action)
{
    for (int i = 0; i < 3; ++i)
    {
        const auto at = faceOf (tab, tab.getActionButton (i));
        EXPECT_EQ (isAccent (image.getPixelAt (at.x, at.y)), i == action) << "action " << i;
    }
}

struct ActionShot
{
    bool chords;
    int action;
    const char* name;
};

const ActionShot actionShots[] {
    { true, 0, "chords-change-chords" },  { true, 1, "chords-generate-melody" },  { true, 2, "chords-generate-bassline" },
    { false, 0, "melody-change-melody" }, { false, 1, "melody-generate-chords" }, { false, 2, "melody-generate-bassline" },
};

struct BassShot
{
    int type;
    int style;
    const char* name;
    bool density;
    bool noteLength;
};

const BassShot bassShots[] {
    { 0, 0, "root-notes-root", false, false }, { 0, 1, "root-notes-walking", false, false }, { 0, 2, "root-notes-rolling", false, false },
    { 1, 0, "melodic-patterns", true, true },  { 1, 1, "melodic-acid", true, false },        { 1, 2, "melodic-tamrix", true, false },
};
} // namespace

TEST (EasyTabScreenshots, TheTabBeforeAnyInput)
{
    EasyTabMainLoop loop;
    ASSERT_TRUE (dynamic_cast<OrvantisLookAndFeel*> (&loop.easy().getLookAndFeel()) != nullptr) << "the window's theme";

    atDefaultSize (loop);
    shoot (loop.editor->getLeftPanel(), "EasyTab-empty-in-master-panel");
    enlarge (loop);
    const auto image = shootTab (loop, "EasyTab-empty");
    expectWindowSize (loop, image);
    EXPECT_EQ (argbAt (image, 4, image.getHeight() - 4), tabBackground);
    expectLitAction (loop.easy(), image, 0);
}

TEST (EasyTabScreenshots, TheTabWithAPlayedPhrase)
{
    for (const bool chords : { true, false })
    {
        EasyTabMainLoop loop;
        loop.recordFromHostMidi (chords ? playedChords() : playedMelody());
        EXPECT_EQ (loop.easy().getInputChips().getSelectedText(), chords ? "Chords" : "Melody") << "auto-detected";

        const juce::String state (chords ? "chords" : "melody");
        atDefaultSize (loop);
        shoot (loop.editor->getLeftPanel(), "EasyTab-with-" + state + "-input-in-master-panel");
        enlarge (loop);
        const auto image = shootTab (loop, "EasyTab-with-" + state + "-input");
        expectWindowSize (loop, image);
        const auto chip = faceOf (loop.easy(), *loop.easy().getInputChips().chips[chords ? 0 : 1]);
        EXPECT_TRUE (isAccent (image.getPixelAt (chip.x, chip.y)));
    }
}

TEST (EasyTabScreenshots, EveryAction)
{
    for (const auto& shot : actionShots)
    {
        EasyTabMainLoop loop;
        enlarge (loop);
        loop.recordFromHostMidi (shot.chords ? playedChords() : playedMelody());
        loop.clickAction (shot.action);
        ASSERT_EQ (loop.easy().getAction(), shot.action);

        const auto image = shootTab (loop, juce::String ("EasyTab-") + shot.name);
        expectWindowSize (loop, image);
        expectLitAction (loop.easy(), image, shot.action);
    }
}

TEST (EasyTabScreenshots, EveryBassTypeAndStyle)
{
    for (const auto& shot : bassShots)
    {
        EasyTabMainLoop loop;
        enlarge (loop);
        loop.recordFromHostMidi (playedChords());
        loop.clickAction (2);
        clickChip (*loop.easy().getChipRow ("bassType"), shot.type);
        clickChip (*loop.easy().getChipRow ("bassSubStyle"), shot.style);

        auto& tab = loop.easy();
        EXPECT_EQ (tab.getSlider ("bassDensity")->isVisible(), shot.density) << shot.name;
        EXPECT_EQ (tab.getSlider ("noteLength")->isVisible(), shot.noteLength) << shot.name;

        const auto image = shootTab (loop, juce::String ("EasyTab-bass-") + shot.name);
        expectWindowSize (loop, image);
        const auto style = faceOf (tab, *tab.getChipRow ("bassSubStyle")->chips[(size_t) shot.style]);
        EXPECT_TRUE (isAccent (image.getPixelAt (style.x, style.y))) << shot.name;
    }
}

TEST (EasyTabScreenshots, WhileGenerating)
{
    EasyTabMainLoop loop;
    enlarge (loop);
    loop.recordFromHostMidi (playedChords());
    auto& button = loop.easy().getPrimaryGenerateButton();
    clickAt (button, button.getLocalBounds().getCentre());
    ASSERT_EQ (button.getText(), "Generating...");
    shootTab (loop, "EasyTab-generating");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button.isEnabled(); }));
    // The window back at its default size for the picture of the whole window.
    atDefaultSize (loop);
    // The new rows are shot once their flash has faded, the status line brought up to date.
    ShownEditor::settleRows (*loop.editor);
    shoot (*loop.editor, "EasyTab-generated-in-window");
    auto& table = loop.editor->getRightPanel().generationsTable;
    ASSERT_GT (table.getNumRows(), 0);
    for (int i = 0; i < table.getNumRows(); ++i)
        EXPECT_EQ (table.getRow (i)->getFlashAlpha(), 0.0f) << "row " << i;
}
